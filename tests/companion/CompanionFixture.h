#pragma once

#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "support/FakeCompanion.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

// A company file, the scripted UI and a fake companion the link talks to;
// the import window's seam records what reaches it.
class CompanionFixture : public ::testing::Test {
protected:
    struct Shown {
        QString payload;
        int dataType;
        int importMode;
        bool forSetup;
        QList<QStringList> currenciesThen;
        qsizetype rows = 0;  // read into the window's list
    };

    void SetUp() override {
        ModCurrency::reset();
        savedPath_ = MyBranSyncer::socketPath();
        savedPeer_ = MyBranSyncer::peerUserId;
        MyBranSyncer::socketPath() = companion.path();
        CompanionSeams::instance().reset();
        CompanionSeams::instance().ShowImportWindow = [this](const QString& payload, int type, int mode, bool setup,
                                                             const CompanionLists::ReplyRows& read) {
            shown.push_back({payload, type, mode, setup, ModCurrency::currencies(), read.rows.size()});
        };
    }
    void TearDown() override {
        link.reset();
        CompanionSeams::instance().reset();
        MyBranSyncer::socketPath() = savedPath_;
        MyBranSyncer::peerUserId = savedPeer_;
        ModCurrency::reset();
    }

    // A link connected to the fake companion, its first request sent.
    MyBranSyncer& connected(const QString& request = QStringLiteral("01-DEBTCREDITTYPES"), bool forSetup = false) {
        link = std::make_unique<MyBranSyncer>();
        link->DoConnect(request, forSetup);
        EXPECT_TRUE(companion.waitForClient());
        FakeCompanion::settle();
        return *link;
    }

    static void setting(const char* name, const QVariant& value) {
        ASSERT_TRUE(Globals::SaveCompanySetting(QString::fromLatin1(name), value));
    }

    PinnedLocale locale{"en_US"};
    PinnedClock clock{2026, 3, 14, 9, 30, 0};
    TempCompanyFile file;
    ScriptedUi ui;
    // An import's waiting window comes after a moment: on a busy machine a
    // small run would otherwise show one now and then.
    PinnedMoment moment{PinnedMoment::Never};
    FakeCompanion companion;
    std::unique_ptr<MyBranSyncer> link;
    QList<Shown> shown;

private:
    QString savedPath_;
    std::function<qint64(qintptr)> savedPeer_;
};

inline const QString kLinkError = QStringLiteral(
    "There was an error syncing with Brannoscope!\r\rPlease make sure your copy of Brannoscope 6.1.3 or newer is "
    "open and running on this machine. If Brannoscope is running and you still get this error, wait five seconds and "
    "try your previous action again or restart Brannoscope.");
