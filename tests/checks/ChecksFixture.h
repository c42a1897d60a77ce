#pragma once

#include "support/PdfText.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/ui/ScriptedPrintDialogs.h"

#include <QPageLayout>
#include <QString>

// A new company file with its five check formats, the US locale and a
// pinned day, the scripted UI and the scripted print dialogs.
class ChecksFixture {
public:
    static constexpr const char* kSeed =
        "<0>Amount Text-33,128,76.1543<0><1>Payee-52,99,32.90039<1><2>Date-454,58,26.78906<2>"
        "<3>Amount-472,100,46.23633<3><4>Memo-51,207,35.5957<4>";

    // What a second connection sees: only what was committed.
    QString committed(const QString& column, int type) const;
    QString layoutText(int type) const { return committed(QStringLiteral("LayoutText"), type); }
    QString pageSetupText(int type) const { return committed(QStringLiteral("PageSetupString"), type); }
    // The stored layout of a type replaced, committed.
    void storeLayout(int type, const QString& layoutText);
    // The stored page setup of a type replaced, committed.
    void storePageSetup(int type, const QPageLayout& layout);
    // A letter page with the given left and top margins.
    static QPageLayout letter(double left, double top);

    PinnedLocale locale{"en_US"};
    PinnedClock clock{2026, 3, 14};
    TempCompanyFile file;
    ScriptedUi ui;
    ScriptedPrintDialogs dialogs;
};
