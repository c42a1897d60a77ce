#pragma once

#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "support/FakeCompanion.h"

#include <QString>

#include <optional>

// The companion linked to the program through a fake, its import window
// installed; the socket and the seams are put back once the link is gone.
struct CompanionLinked {
    struct PutBack {
        QString socket = MyBranSyncer::socketPath();
        ~PutBack() {
            MyBranSyncer::socketPath() = socket;
            CompanionSeams::instance().reset();
        }
    } putBack;
    FakeCompanion companion;
    std::optional<MyBranSyncer> link;
    CompanionLinked() {
        MyBranSyncer::socketPath() = companion.path();
        WinImportFromBrannoscope::install();
        link.emplace();
        link->DoConnect(QStringLiteral("01-CLIENTCONTACTS"), false);
    }
};
