#include "TextFit.h"

#include "app/AppCore.h"
#include "app/ui/WinAbout.h"
#include "app/ui/WinNightlyBuild.h"
#include "app/ui/winupdate.h"
#include "base/AppServices.h"
#include "bills/BillEntry.h"
#include "bills/ui/WinNewBill.h"
#include "bills/ui/WinPayBills.h"
#include "checks/CheckDrawing.h"
#include "checks/CheckFormats.h"
#include "checks/CheckLayout.h"
#include "checks/PageSetupText.h"
#include "checks/ui/WinEditCheckPrintSetup.h"
#include "base/RunState.h"
#include "companyfile/CompanyOpener.h"
#include "companyfile/SampleData.h"
#include "companyfile/ui/WinOpenFile.h"
#include "companyfile/ui/WinPasswordEntry.h"
#include "companyfile/ui/WinSetCompanyPassword.h"
#include "controls/ui/WinNewCalendarSelector.h"
#include "data/CompanySettings.h"
#include "data/ModYearSplit.h"
#include "editors/ui/WinAlertRecur.h"
#include "editors/ui/WinEditHistoricalData.h"
#include "editors/ui/WinEditRecurringItem.h"
#include "editors/ui/WinMergePeople.h"
#include "editors/ui/WinNewAccount.h"
#include "editors/AccountEditing.h"
#include "editors/ui/WinNewPerson.h"
#include "editors/ui/WinNewTransaction.h"
#include "editors/ui/WinQuickAddPerson.h"
#include "editors/ui/WinSelectAccountByName.h"
#include "editors/ui/WinSelectSplitPart.h"
#include "import/ui/WinExportAccountToText.h"
#include "import/ui/WinImportBraintree.h"
#include "import/ui/WinImportDelim.h"
#include "import/ui/WinImportPayPalHistoryPage.h"
#include "import/ui/WinImportFromAddressBook.h"
#include "companion/ui/WinImportFromBrannoscope.h"
#include "editors/ui/WinEditAssociation.h"
#include "controls/ui/winviewImage.h"
#include "data/ModPrefs.h"
#include "base/EditorOpeners.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/NumberMask.h"
#include "format/ModDataDoers.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/AccountListCommands.h"
#include "register/TotalsBarLayout.h"
#include "mainwindow/OverviewDrawing.h"
#include "mainwindow/ui/CanvasOverviewClass.h"
#include "base/OpenCompany.h"
#include "mainwindow/ui/LBmainwinCanv.h"
#include "controls/RowTags.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/TypingFocus.h"
#include "controls/LayoutFont.h"
#include "register/RegisterRows.h"
#include "reports/CanvChartsCore.h"
#include "reports/ChartGraphics.h"
#include "register/RunningBalances.h"
#include "register/ui/LBTransactionViewer.h"
#include "register/ui/WinViewDorivorIeparate.h"
#include "reports/ui/WinCharts.h"
#include "reports/ui/WinExcludedDorivori.h"
#include "reports/ui/WinReport.h"
#include "reports/ui/CanvReports.h"
#include "settings/ui/WinCompanySettings.h"
#include "settings/ui/WinPrefs.h"
#include "settings/ui/WinProcessYears.h"
#include "support/Pictures.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

const char* const kLocales[] = {"en_US", "de_DE", "sv_SE"};
constexpr double kLargest = 9999999.99;

// The room a list's cell gives its text, as the list's delegate draws it.
int cellRoom(const LocalizedListBox* list, int column) {
    return list->columnWidth(column) - 3 - list->ColumnAlignmentOffset(column) - 2;
}

QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

// A chart drawn on a picture, keeping where each text went.
class PlacedChartTexts : public PainterChartGraphics {
public:
    using PainterChartGraphics::PainterChartGraphics;
    void DrawString(const QString& text, double x, double y) override {
        placed << std::tuple{text, x, StringWidth(text)};
        PainterChartGraphics::DrawString(text, x, y);
    }
    QList<std::tuple<QString, double, double>> placed;
};

// Every window of the program, opened on the offscreen platform over the
// sample company, with every text it shows checked against its frame.
class WindowTextSweep : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The frame a first run opens the window at.
        ModPrefs::LoadPreferences();
        SampleData::Insert(file.db(), [](int low, int high) { return (low + high) / 2; });
        file.db().commit();
        ASSERT_TRUE(ModYearSplit::PutYearsIntoTransactions());
        ASSERT_TRUE(ModYearSplit::ProcessAndSplitYears(true));
        Globals::SaveCompanySetting("CompanyName", "Harbour Books");
        Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true);
        // A person and a recurring item with long names, for the lists that
        // show them.
        file.db().execute(QStringLiteral("INSERT INTO People (Type, FirstName, LastName, Company, Phone1, Email) "
                                         "VALUES (1, 'Margaret', 'Harbourside-Whitfield', 'Harbourside Wholesale Ltd', "
                                         "'555-0100', 'margaret@harbourside-wholesale.example')"));
        file.db().execute(QStringLiteral(
            "INSERT INTO RecurringTransactions (AccountFrom, AccountTo, Payee, LastRecur, RecurInterval, RecurValue, "
            "Amount, Currency, Memo, PaymentMethod) VALUES ((SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1), "
            "(SELECT ID FROM Dorivori WHERE Name = 'Payment Processing Fees'), "
            "(SELECT ID FROM People WHERE LastName = 'Harbourside-Whitfield'), '2027-01-14 00:00:00', 1, 1, "
            "9999999.99, 'USD', '', '')"));
        file.db().commit();
    }
    void TearDown() override {
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowFixture::TearDown();
    }

    QString write(const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    qint64 firstID(const char* sql) {
        auto st = file.db().prepare(QString::fromLatin1(sql));
        return st.step() ? st.intValue(0) : -1;
    }

    // The windows an opener brings up that were not there before.
    QList<QWidget*> opened(const std::function<void()>& open) {
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        QCoreApplication::processEvents();
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !w->inherits("QMenu") && !w->inherits("QComboBoxPrivateContainer"))
                out << w;
        for (QWidget* w : out)
            windows << w;
        return out;
    }
    void sweep(QWidget* w, const QString& name) {
        windows << w;
        expectOpensInAField(w, name);
        fit.sweep(w, name);
        expectAmountFieldsKeepTheirNumber(w, name);
    }
    // A window that has a field opens with the focus in one, its text
    // selected, so the first keys typed land there and replace it; never on
    // a tab bar, a button or a list. A window with no field is passed over,
    // and so is the main window an opener brings up: it is no form, and its
    // focus belongs to its account list and register.
    void expectOpensInAField(QWidget* window, const QString& name) {
        if (qobject_cast<WinMain*>(window))
            return;
        window->show();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        if (!TypingFocus::firstField(window))
            return;
        ++windowsWithFields;
        // The window's own focus: the one it takes whenever it is active (a
        // window an opener brings up beside the main window may not be).
        QWidget* focus = window->focusWidget();
        EXPECT_TRUE(focus && TypingFocus::takesText(focus))
            << name.toStdString() << " (" << window->metaObject()->className() << ") opens with the focus on "
            << (focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                      : std::string("nothing"));
        if (QLineEdit* line = TypingFocus::lineOf(focus)) {
            EXPECT_EQ(line->selectedText().toStdString(), line->text().toStdString()) << name.toStdString();
        }
    }
    // Every amount field the window shows, found by its widgets so that a
    // field added later is walked too: leaving it (Tab) or pressing "="
    // shows an amount as the same value formatted, and leaves text that is
    // no amount as typed for the window's own refusal, never its leading
    // number or 0.
    void expectAmountFieldsKeepTheirNumber(QWidget* window, const QString& name) {
        QApplication::setActiveWindow(window);
        const QString unreadable[] = {QStringLiteral("1,5"),  QStringLiteral("12abc"), QStringLiteral("abc"),
                                      QStringLiteral("1e5"),  QStringLiteral("1e30"),  QStringLiteral("12345678901234567890"),
                                      QString(30, QLatin1Char('9'))};
        for (moneyfield* field : window->findChildren<moneyfield*>()) {
            if (!field->isVisibleTo(window) || !field->isEnabled() || field->isReadOnly())
                continue;
            ++amountFields;
            SCOPED_TRACE((name + QLatin1Char(' ') + field->objectName()).toStdString());
            const QString kept = field->text();
            for (const int leave : {int(Qt::Key_Tab), int(Qt::Key_Equal)}) {
                for (const QString& typed : unreadable) {
                    field->setFocus();
                    field->selectAll();
                    QTest::keyClicks(field, typed);
                    QTest::keyClick(field, Qt::Key(leave));
                    EXPECT_EQ(field->text().toStdString(), typed.toStdString()) << "left by key " << leave;
                }
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QStringLiteral("-1234.5"));
                QTest::keyClick(field, Qt::Key(leave));
                const LocaleNumber::AmountReading shown = LocaleNumber::readBounded(field->text(), 1e12);
                EXPECT_TRUE(shown.ok() && std::fabs(std::fabs(shown.value) - 1234.5) < 0.001)
                    << "an amount keeps its value when formatted: " << field->text().toStdString();
            }
            field->setText(kept);
        }
    }
    void sweepOpened(const std::function<void()>& open, const QString& name) {
        const QList<QWidget*> shown = opened(open);
        EXPECT_FALSE(shown.isEmpty()) << name.toStdString();
        int n = 0;
        for (QWidget* w : shown) {
            const QString each = n++ == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(n);
            expectOpensInAField(w, each);
            fit.sweep(w, each);
            expectAmountFieldsKeepTheirNumber(w, each);
        }
    }
    // The main window over the sample company's accounts.
    WinMain* showMainWindow() {
        WinMain::installHooks();
        AppServices::instance().IRFLoadDorivori();
        WinMain* main = WinMain::existing();
        if (main)
            main->show();
        return main;
    }
    void expectAllFit() {
        const QStringList failures = fit.failures();
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts do not fit:\n"
                                        << failures.join(QLatin1Char('\n')).toStdString();
    }

    PinnedClock clock{2026, 12, 14};
    PinnedLocale locale{"en_US"};
    ScriptedUi ui;
    TempCompanyFile file;
    TextFit fit;
    QTemporaryDir folder;
    QList<QPointer<QWidget>> windows;
    int amountFields = 0;
    int windowsWithFields = 0;
};

TEST_F(WindowTextSweep, SmallWindowsAndSheets) {
    sweep(new WinAbout, "WinAbout");
    sweep(new WinNightlyBuild, "WinNightlyBuild");
    sweep(new winupdate, "winupdate");
    {
        // The open window lists the data folder's company files in a list of
        // Qt's own; one with a long name.
        RunState::instance().APPSTOREBUILD = true;
        const QString company = QDir(CompanyOpener::DataFolderPath())
                                    .filePath(QStringLiteral("Harbourside Wholesale and Whitfield Family Trust 2026.rudo"));
        QDir().mkpath(CompanyOpener::DataFolderPath());
        QFile(company).open(QIODevice::WriteOnly);
        sweep(new WinOpenFile, "WinOpenFile");
        QFile::remove(company);
        RunState::instance().APPSTOREBUILD = false;
    }
    sweep(new WinPasswordEntry, "WinPasswordEntry");
    sweep(new WinSetCompanyPassword, "WinSetCompanyPassword");
    sweep(new WinNewCalendarSelector, "WinNewCalendarSelector");
    sweep(new WinQuickAddPerson, "WinQuickAddPerson");
    auto* picker = new WinSelectAccountByName;
    picker->prepare("Bank Charges");
    sweep(picker, "WinSelectAccountByName");
    sweep(new WinSelectSplitPart, "WinSelectSplitPart");
    auto* alert = new WinAlertRecur;
    alert->AddItem(QDateTime(QDate(2026, 12, 14), QTime(9, 0)),
                   firstID("SELECT ID FROM RecurringTransactions ORDER BY ID DESC LIMIT 1"));
    sweep(alert, "WinAlertRecur");
    sweep(WinProcessYears::instance(), "WinProcessYears");
    sweep(new WinExcludedDorivori, "WinExcludedDorivori");
    sweep(new winviewImage, "winviewImage");
    sweepOpened([] { Globals::EditAssociation(QStringLiteral("Operating Expenses")); }, "WinEditAssociation");
    expectAllFit();
}

TEST_F(WindowTextSweep, EditorsInBothModes) {
    auto* account = new WinNewAccount;
    account->LoadAccountTypes();
    sweep(account, "WinNewAccount");
    // The help panel with each control's help.
    for (const QString& control : AccountEditing::helpControls()) {
        account->showHelp(control);
        fit.checkControls(account, QStringLiteral("WinNewAccount help for %1").arg(control));
    }
    sweep(new WinNewPerson, "WinNewPerson");
    sweep(new WinEditRecurringItem, "WinEditRecurringItem");
    sweepOpened([] { WinEditHistoricalData::showShared(); }, "WinEditHistoricalData");
    sweepOpened([] { Globals::EditTransaction(-1, -1); }, "WinNewTransaction");
    const qint64 transaction = firstID("SELECT ID FROM Transactions ORDER BY ID LIMIT 1");
    const qint64 bank = firstID("SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1");
    sweepOpened([&] { Globals::EditTransaction(transaction, int(bank)); }, "WinNewTransaction-edit");
    sweepOpened([&] { Globals::EditAccount(bank, false); }, "WinNewAccount-edit");
    const qint64 person = firstID("SELECT ID FROM People ORDER BY ID LIMIT 1");
    sweepOpened([&] { Globals::EditPerson(person, false); }, "WinNewPerson-edit");
    sweepOpened(
        [this] {
            QList<qint64> people;
            auto st = file.db().prepare(QStringLiteral("SELECT ID FROM People ORDER BY ID LIMIT 2"));
            while (st.step())
                people << st.intValue(0);
            WinMergePeople::open(people);
        },
        "WinMergePeople");
    for (int type : {BillEntry::Payable, BillEntry::Receivable}) {
        sweepOpened([type] { Globals::PayBillsOrPayments(type); }, QStringLiteral("WinPayBills-%1").arg(type));
        // One shared window for both kinds: the next kind opens a new one.
        for (const QPointer<QWidget>& w : windows)
            if (w && w->inherits("WinPayBills"))
                delete w.data();
        auto* bill = WinNewBill::instance();
        bill->PrepForType(type, -1);
        sweep(bill, QStringLiteral("WinNewBill-%1").arg(type));
        delete bill;
    }
    expectAllFit();
    EXPECT_GE(windowsWithFields, 10);
    // The bills, the new account's opening balance and the recurring item's amount.
    EXPECT_GE(amountFields, 4);
}

// Every label that shows a user's name given at run time (an account's, an
// association's, a folder's), walked with a name of 75 characters and one of
// 300 (the name fields take any length): the name is shown whole, on lines
// its frame grows to, or shortened with the whole in the label's tooltip;
// never cut.
TEST_F(WindowTextSweep, LabelsGivenALongNameKeepItWhole) {
    const QString names[] = {
        QStringLiteral("Harbourside Wholesale and Whitfield Family Trust Operating Account No. 0042"),
        QString(QStringLiteral("Harbourside Wholesale and Whitfield Family Trust Operating Account ")).repeated(4) +
            QStringLiteral("No. 0042")};
    ASSERT_EQ(names[0].size(), 75);
    const qint64 bank = firstID("SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1");
    const qint64 transaction = firstID(
        "SELECT ID FROM Transactions WHERE AccountFrom = (SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1) "
        "ORDER BY DateCreated, ID LIMIT 1");
    ASSERT_GT(transaction, 0);
    const QString backups = ModPrefs::BackupFolderLocation;
    int n = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.size());
        ++n;
        file.db().execute(QStringLiteral("UPDATE Dorivori SET Name = ? WHERE ID = ?"), {name, bank});
        file.db().commit();
        // The transaction editor names the account of the row Next moves to.
        const QList<QWidget*> shown = opened([&] { Globals::EditTransaction(transaction, int(bank)); });
        ASSERT_EQ(shown.size(), 1);
        auto* editor = qobject_cast<WinNewTransaction*>(shown.first());
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->PushButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor->StaticText5->isVisible());
        fit.look(editor, QStringLiteral("WinNewTransaction-long-account-%1").arg(n));
        const QLabel* line = editor->StaticText5;
        EXPECT_TRUE((line->text() + line->toolTip().remove(QLatin1Char('\n'))).contains(name));
        delete editor;

        sweepOpened([&] { Globals::EditAssociation(name); }, QStringLiteral("WinEditAssociation-long-%1").arg(n));
        auto* picker = new WinSelectAccountByName;
        picker->prepare(name);
        sweep(picker, QStringLiteral("WinSelectAccountByName-long-%1").arg(n));
        ModPrefs::BackupFolderLocation = QStringLiteral("/home/margaret/Backups/") + name;
        sweepOpened([] { WinPrefs::ShowPreferences(); }, QStringLiteral("WinPrefs-long-%1").arg(n));
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ModPrefs::BackupFolderLocation = backups;
    // An edit field or a box scrolls a name longer than itself: only what
    // the labels show is checked here.
    QStringList labels;
    for (const QString& failure : fit.failures())
        if (!failure.contains(QStringLiteral("the field ")))
            labels << failure;
    EXPECT_TRUE(labels.isEmpty()) << labels.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowTextSweep, SettingsPreferencesAndTheAssistant) {
    // The data file shown by a long path whose name has no space to wrap at.
    ModPrefs::LastLoadedFilePath = QStringLiteral(
        "/home/margaret/Documents/Harbourside Wholesale/Accounts/"
        "Harbourside_Wholesale_and_Whitfield_Family_Trust_accounts_for_the_year_2026_second_copy.rudo");
    sweepOpened([] { WinPrefs::ShowPreferences(); }, "WinPrefs");
    for (bool creation : {false, true}) {
        WinCompanySettings* w = WinCompanySettings::instance();
        w->IsCreation = creation;
        w->DoCreationSetup();
        sweep(w, creation ? QStringLiteral("SetupAssistant") : QStringLiteral("WinCompanySettings"));
        w->IsFinished = true;
        delete w;
    }
    expectAllFit();
}

TEST_F(WindowTextSweep, ImportAndExportWindows) {
    // Each payment import with a paste in its preview.
    for (QWidget* w : opened([] { WinImportPayPalHistoryPage::showShared(); })) {
        auto* paypal = qobject_cast<WinImportPayPalHistoryPage*>(w);
        ASSERT_NE(paypal, nullptr);
        expectOpensInAField(paypal, "WinImportPayPalHistoryPage");
        paypal->EditField1->setPlainText(QStringLiteral(
            "Date\tName\tType\tStatus\tGross\tFee\tNet\n"
            "Sep 30, 2010\tHarbourside Wholesale Ltd\tPayment Received\tCompleted\t$9,999,999.99 USD\t"
            "-$290,000.88 USD\t$9,709,999.11 USD\n"
            "Oct 2, 2010\tAnn Lee\tPayment Sent\tCompleted\t-$12.50 USD\t$0.00 USD\t-$12.50 USD\n"));
        paypal->PushButton1->click();
        QCoreApplication::processEvents();
        fit.sweep(paypal, "WinImportPayPalHistoryPage");
    }
    for (QWidget* w : opened([] { WinImportBraintree::showShared(); })) {
        auto* braintree = qobject_cast<WinImportBraintree*>(w);
        ASSERT_NE(braintree, nullptr);
        expectOpensInAField(braintree, "WinImportBraintree");
        braintree->TextArea1->setPlainText(
            QStringLiteral("01/15\n$100.00\n(2.50)\n(0.30)\n0.00\n$5.00\n(0.10)\n0.00\n0.00\n102.10\n\n"
                           "01/20\n$50.00\n(1.50)\n(0.30)\n0.00\n$0.00\n(0.10)\n0.00\n0.00\n48.10"));
        QCoreApplication::processEvents();
        EXPECT_EQ(braintree->Listbox1->ListCount(), 2);
        fit.sweep(braintree, "WinImportBraintree");
    }
    // Each kind of delimited import, step by step over a small file.
    const QString delimited = write("sample.txt", "Name\tDate\tAmount\tMemo\nAttorney\t12/01/2026\t-1250.00\tRent\n"
                                                  "Fee\t12/02/2026\t9999999.99\tInvoice 1001\n");
    const int kinds = WinImportDelim::shared()->PopupMenu1->count();
    WinImportDelim::shared()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int kind = 0; kind < kinds; ++kind) {
        const QString name = QStringLiteral("WinImportDelim-%1").arg(kind);
        WinImportDelim::showForFile(kind, delimited, false);
        QPointer<WinImportDelim> w = WinImportDelim::openInstance();
        ASSERT_TRUE(w) << name.toStdString();
        windows << w.data();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
        expectOpensInAField(w, name);
        fit.look(w, name);
        for (int step = 2; step <= 3 && w->PushButton1->isEnabled(); ++step) {
            w->PushButton1->click();
            QCoreApplication::processEvents();
            fit.look(w, QStringLiteral("%1-step%2").arg(name).arg(step));
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A file of a long name, which no space lets wrap, and a start row the
    // import refuses with a long message: each keeps to its own room.
    {
        WinImportDelim::showForFile(
            0, write("Harbourside_Wholesale_and_Whitfield_Family_Trust_statement_for_December_2026_exported_from_the_"
                  "online_banking_service_of_the_Portsmouth_branch_account_0042.txt",
                     "Name\tAmount\nAttorney\t-1250.00\n"),
            false);
        QPointer<WinImportDelim> w = WinImportDelim::openInstance();
        ASSERT_TRUE(w);
        windows << w.data();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
        fit.look(w, QStringLiteral("WinImportDelim-long-name"));
        w->PushButton1->click();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(w);
        QTest::mouseClick(w->EditField1, Qt::LeftButton);
        QTest::keyClick(w->EditField1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->EditField1, QStringLiteral("0"));
        EXPECT_FALSE(w->StatusText->text().isEmpty());
        fit.look(w, QStringLiteral("WinImportDelim-refused-start-row"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A bank's comma-separated export of ten columns, stepped through as the
    // transaction import with Comma ticked: every column, the date first,
    // readable in the preview and the role list.
    const QString bank = write(
        "bank.csv",
        "Date,Description,Amount,Balance,Reference,Type,Category,Account,Currency,Memo\n"
        "12/01/2026,CORNER GROCERY STORE 1234 HARBOUR STREET,-54.20,9945.80,REF000123456,DEBIT,Groceries,"
        "Checking 0042,USD,Weekly shopping\n"
        "12/02/2026,Salary December,9999999.99,10009945.79,REF000123457,CREDIT,Income,Checking 0042,USD,"
        "Payroll\n");
    // A file split at commas, looked at in its preview and, when asked, in
    // the step after it.
    const auto lookAtDelimited = [&](const QString& path, int columns, const QString& name, bool nextStep) {
        WinImportDelim::showForFile(1, path, false);
        QPointer<WinImportDelim> w = WinImportDelim::openInstance();
        if (!w) {
            ADD_FAILURE() << "no delimited import window";
            return;
        }
        windows << w.data();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kWorkDeadlineMs));
        w->PushButton1->click();
        QCoreApplication::processEvents();
        w->delimitercheckbox[0]->click();
        w->delimitercheckbox[2]->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->ListBox2->ColumnCount(), columns);
        fit.look(w, name + QStringLiteral("-step2"));
        if (nextStep) {
            w->PushButton1->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->ListBox3->ColumnCount(), columns);
            fit.look(w, name + QStringLiteral("-step3"));
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    lookAtDelimited(bank, 10, QStringLiteral("WinImportDelim-bank"), true);
    // Three columns fit the preview at their laid-out widths: the long
    // description still gets its whole width beside the short ones.
    const QString three = write("three.csv", "Date,Description,Amount\n"
                                             "12/01/2026,CORNER GROCERY STORE 1234 HARBOUR STREET,-54.20\n");
    lookAtDelimited(three, 3, QStringLiteral("WinImportDelim-three"), false);
    ui.files << write("people.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nN:Lee;Ann;;;\r\nCATEGORIES:Clients\r\n"
                                    "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nUID:p2\r\nN:Harbourside Wholesale;"
                                    "Margaret;;;\r\nEND:VCARD\r\n");
    sweepOpened([] { WinImportFromAddressBook::showShared(false); }, "WinImportFromAddressBook");
    const QString people = QStringLiteral(
        "<CLIENTCONTACT0></ID/>CL1</ID/></FirstName/>Margaret</FirstName/></LastName/>Harbourside Wholesale"
        "</LastName/></WorkPhone/>555-1</WorkPhone/><CLIENTCONTACT0>");
    const QString types = QStringLiteral("<DCTYPE0>Design and Consulting//////////T1//////////2<DCTYPE0>");
    const QString items = QStringLiteral(
        "<POSSIBLTRANSACTIONITEM0></ID/>I1</ID/></SQLDATE/>2026-12-14</SQLDATE/></DESCRIPTION/>Design and Consulting"
        "</DESCRIPTION/></AMOUNT/>9999999.99</AMOUNT/></PAID/>yes</PAID/><POSSIBLTRANSACTIONITEM0>");
    struct Reply {
        QString payload;
        int dataType;
        int mode;
    };
    for (const Reply& reply : {Reply{types, 1, -1}, Reply{people, 2, -1}, Reply{items, 1, 2}}) {
        const QString name = QStringLiteral("WinImportFromBrannoscope-%1-%2").arg(reply.dataType).arg(reply.mode);
        sweepOpened([&] { WinImportFromBrannoscope::showReply(reply.payload, reply.dataType, reply.mode, false); }, name);
        delete WinImportFromBrannoscope::existing();
    }
    sweepOpened([] { WinExportAccountToText::showShared(); }, "WinExportAccountToText");
    auto* checks = WinEditCheckPrintSetup::shared();
    checks->MyTypeFor = 0;
    checks->LoadInType();
    sweep(checks, "WinEditCheckPrintSetup");
    expectAllFit();
}

// A paste of any length into a field of a window is taken whole, or refused
// whole with a word: never kept in part without one. The fields of windows
// made of Qt's plain fields (passwords, the payment and delimited imports),
// with the keys a user presses.
TEST_F(WindowTextSweep, APasteIntoAFieldIsTakenWholeOrRefusedWithAWord) {
    QString pasted;
    pasted.reserve(300000);
    for (int i = 0; pasted.size() < 300000; ++i)
        pasted += QChar(u'a' + i % 26);
    QGuiApplication::clipboard()->setText(pasted);
    WinImportDelim::showForFile(1, write("sample.txt", "Name\tAmount\nAttorney\t-1250.00\n"), false);
    WinImportDelim* delimited = WinImportDelim::openInstance();
    ASSERT_NE(delimited, nullptr);
    windows << delimited;
    const QList<QWidget*> braintree = opened([] { WinImportBraintree::showShared(); });
    ASSERT_EQ(braintree.size(), 1);
    struct Case {
        QWidget* window;
        // The fields that hold only so much; every other one takes it all.
        QList<QLineEdit*> limited;
    };
    const Case cases[] = {{new WinPasswordEntry, {}},
                          {new WinSetCompanyPassword, {}},
                          {braintree.first(), {}},
                          {delimited, {delimited->EditField2}}};
    for (const Case& c : cases) {
        windows << c.window;
        const QList<QLineEdit*> fields = c.window->findChildren<QLineEdit*>();
        EXPECT_FALSE(fields.isEmpty());
        for (QLineEdit* field : fields) {
            if (field->isReadOnly() || !field->isEnabled())
                continue;
            SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(c.window->metaObject()->className()), field->objectName())
                             .arg(fields.indexOf(field))
                             .toStdString());
            field->setText(QStringLiteral("x"));
            ui.shown.clear();
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            if (c.limited.contains(field)) {
                EXPECT_EQ(field->text(), QStringLiteral("x")) << "refused whole";
                EXPECT_EQ(ui.messages().size(), 1) << "with a word";
            } else {
                EXPECT_EQ(field->text().size(), pasted.size());
                EXPECT_TRUE(field->text() == pasted);
            }
        }
    }
}

TEST_F(WindowTextSweep, MainWindowRegistersReportsAndCharts) {
    WinMain::installHooks();
    AppServices::instance().IRFLoadDorivori();
    AppCore::instance().opening.updateCompanyName();
    WinMain* main = WinMain::existing();
    ASSERT_NE(main, nullptr);
    fit.sweep(main, "WinMain");
    // The recurring items and the people, each chosen in the account list
    // as a user does, with the long names of the fixture.
    for (const auto& [tag, list] : {std::pair{"RECURRING", static_cast<alternatelistbox*>(main->LBRecurringItems)},
                                    std::pair{"PEOPLE", static_cast<alternatelistbox*>(main->LBPeople)}}) {
        int row = -1;
        for (int i = 0; i < main->ListDorivori->ListCount(); ++i)
            if (RowTags::asText(main->ListDorivori->RowTag(i)) == QLatin1String(tag))
                row = i;
        ASSERT_GE(row, 0) << tag;
        main->ListDorivori->setListIndex(row);
        EXPECT_TRUE(QTest::qWaitFor([list = list] { return list->ListCount() > 0; }, kWorkDeadlineMs)) << tag;
        const QString name = QStringLiteral("WinMain-%1").arg(QString::fromLatin1(tag).toLower());
        fit.look(main, name);
        fit.lookNarrowed(main, name);
    }
    // The register of an account with two amount columns and of one with one.
    const QList<qint64> accounts{firstID("SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1"),
                                 firstID("SELECT ID FROM Dorivori WHERE Type = 4 ORDER BY ID LIMIT 1")};
    for (qint64 account : accounts) {
        const qint64 row = AccountListCommands::rowOfAccount(*main->ListDorivori, account);
        ASSERT_GE(row, 0);
        main->ListDorivori->setListIndex(row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->ListTransactions->ListCount() > 1; }, kWorkDeadlineMs));
        // Running balances are summed after the rows arrive; the picture waits
        // for them so that it shows the register as the user sees it.
        if (main->ListTransactions->columnWidth(RunningBalances::kBalanceColumn) > 0) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !main->ListTransactions->Cell(0, RunningBalances::kBalanceColumn).isEmpty(); },
                kWorkDeadlineMs));
        }
        fit.look(main, QStringLiteral("WinMain-register-%1").arg(account));
    }
    const QList<QWidget*> separate = opened([&] { Globals::ViewAccountInNewWindow(int(accounts.first())); });
    ASSERT_EQ(separate.size(), 1);
    auto* view = qobject_cast<WinViewDorivorIeparate*>(separate.first());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ListTransactions->ListCount() > 1; }, kWorkDeadlineMs));
    // As in the main window: the balances come after the rows, and on a busy
    // machine after the first look unless it waits for them.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !view->ListTransactions->Cell(0, RunningBalances::kBalanceColumn).isEmpty(); },
                        kWorkDeadlineMs));
    fit.sweep(view, "WinViewDorivorIeparate");
    for (int type = 0; type < 19; ++type) {
        QPointer<WinReport> report = WinReport::OpenReport(type, -1);
        if (!report)
            continue;
        if (report->PopupMenu1->itemText(type).isEmpty()) {
            delete report.data();
            continue;
        }
        // The report is checked as drawn, figures and totals in place.
        report->Timer1->stop();
        QSignalSpy ended(report->Canvas1, &CanvReports::loadingEnded);
        report->show();
        EXPECT_TRUE(ended.wait(kWorkDeadlineMs)) << type;
        sweep(report, QStringLiteral("WinReport-%1").arg(type));
        delete report.data();
    }
    WinCharts* charts = WinCharts::instance();
    charts->Timer1->stop();
    sweep(charts, "WinCharts");
    expectAllFit();
}

// The editors laid over a register's or split list's cell show the whole
// date and the whole largest amount while they are typed, in every locale the
// formats are tested in, at the font they draw with.
TEST_F(WindowTextSweep, CellEditorsShowWholeDatesAndAmounts) {
    WinMain* main = showMainWindow();
    ASSERT_NE(main, nullptr);
    const qint64 bank = firstID("SELECT ID FROM Dorivori WHERE Type = 0 ORDER BY ID LIMIT 1");
    const qint64 row = AccountListCommands::rowOfAccount(*main->ListDorivori, bank);
    ASSERT_GE(row, 0);
    main->ListDorivori->setListIndex(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->ListTransactions->ListCount() > 1; }, kWorkDeadlineMs));
    const QList<QWidget*> separate = opened([&] { Globals::ViewAccountInNewWindow(int(bank)); });
    ASSERT_EQ(separate.size(), 1);
    auto* view = qobject_cast<WinViewDorivorIeparate*>(separate.first());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->ListTransactions->ListCount() > 1; }, kWorkDeadlineMs));
    const QList<QWidget*> editors = opened([] { Globals::EditTransaction(-1, -1); });
    ASSERT_EQ(editors.size(), 1);
    auto* transaction = qobject_cast<WinNewTransaction*>(editors.first());
    ASSERT_NE(transaction, nullptr);
    QCoreApplication::processEvents();

    auto amounts = [] {
        QStringList out;
        for (double amount : {kLargest, -kLargest})
            out << RegisterRows::amountText(amount);
        return out;
    };
    // Each text typed into the editor as a user would, the editor checked as it then stands.
    auto type = [&](const QString& where, QWidget* editor, const QStringList& texts) {
        auto* combo = qobject_cast<QComboBox*>(editor);
        QLineEdit* field = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
        ASSERT_TRUE(field && editor->isVisible()) << where.toStdString();
        for (const QString& text : texts) {
            if (combo)
                combo->setEditText(text);
            else
                field->setText(text);
            fit.checkEditField(where, field, field->displayText());
        }
        // The window with the editor holding the last text, for a look (in one locale).
        QString picture = where;
        if (picture.startsWith(QLatin1String("en_US")))
            editor->window()->grab().save(picturePath(picture.replace(QLatin1Char(' '), QLatin1Char('-')) + ".png"));
    };
    const QStringList names{"Harbourside Wholesale", "Payment Processing Fees"};
    for (const char* name : kLocales) {
        PinnedLocale pinned(name);
        const QString where = QString::fromLatin1(name);
        QStringList dates;
        for (int month = 1; month <= 12; ++month)
            dates << DateHelper::shortDateText(QDate(2026, month, 28));
        for (const auto& [list, title] : {std::pair{main->ListTransactions, "register"},
                                          std::pair{view->ListTransactions, "separate register"}}) {
            // A row in sight that is edited in place (not one of a split transaction).
            int row = list->rowAt(list->viewport()->height() / 2);
            while (row >= 0 && !list->CellTag(row, 1).toBool())
                row = list->rowAt(list->visualRect(list->rows().index(row, 1)).bottom() + 1);
            ASSERT_GE(row, 0) << title;
            for (const auto& [column, texts] : {std::pair{1, dates}, std::pair{2, QStringList{"100000"}},
                                                std::pair{3, names}, std::pair{4, names},
                                                std::pair{5, amounts()}, std::pair{7, amounts()}}) {
                list->EditRecord(list->CellTag(row, 0).toLongLong(), row, column, false);
                QWidget* editor = column == 3 || column == 4 ? list->MYComboField.data() : list->MyEditingField.data();
                type(QStringLiteral("%1 %2 editor column %3").arg(where, QLatin1String(title)).arg(column), editor, texts);
                list->InputCancelled(false);
            }
        }
        LBSplitEditor* split = transaction->ListBox1;
        const QString at = where + QStringLiteral(" split list editor");
        for (const auto& [column, texts] : {std::pair{int(LBSplitEditor::Amount), amounts()},
                                            std::pair{int(LBSplitEditor::Num), QStringList{"100000"}},
                                            std::pair{int(LBSplitEditor::Payee), names},
                                            std::pair{int(LBSplitEditor::FromAccount), names},
                                            std::pair{int(LBSplitEditor::PmtMeth),
                                                      AppCore::instance().DefaultPaymentMethods}}) {
            split->EditSpot(0, column, false);
            const bool text = column == LBSplitEditor::Amount || column == LBSplitEditor::Num;
            QWidget* editor = text ? static_cast<QWidget*>(split->MyEditingField.data())
                                   : static_cast<QWidget*>(split->MYComboField.data());
            type(at + QStringLiteral(" column %1").arg(column), editor, texts);
        }
        split->HideInputs();
    }
    expectAllFit();
}

// The canvases that draw their own texts, each through its own paint code
// with the largest figures it must show: every text whole, inside the
// canvas and clear of the others.
TEST_F(WindowTextSweep, DrawnCanvasesShowTheLargestFigures) {
    WinMain* main = showMainWindow();
    ASSERT_NE(main, nullptr);
    LBmainwinCanv* accounts = main->ListDorivori;
    accounts->waitForBalances();
    QCoreApplication::processEvents();
    // The search row makes the list long enough for its scroll bar.
    accounts->InsertSpecialRow(QStringLiteral("Harbourside Wholesale"), QStringLiteral("SEARCHROW"), false);
    auto render = [](QWidget* w) { return [w](QPainter& g) { w->render(&g, QPoint(), QRegion(), QWidget::DrawChildren); }; };
    CanvasOverviewClass* overview = main->CanvOverview;
    ASSERT_FALSE(overview->size().isEmpty());
    for (const char* name : kLocales) {
        PinnedLocale pinned(name);
        const QString where = QString::fromLatin1(name);
        const QString largest = Formatters::formatmoney(ModDataDoers::cstb(kLargest, false), false, false, QStringLiteral("$"));
        const QString loss = Formatters::formatmoney(ModDataDoers::cstb(-kLargest, false), false, false, QStringLiteral("$"));
        for (int row = 0; row < accounts->ListCount(); ++row)
            if (accounts->kindOf(accounts->MyRows[size_t(row)]) == AccountListRows::RowKind::Account)
                accounts->CachedBalances[row] = row % 2 ? loss : largest;
        fit.checkCanvas(where + QStringLiteral(" account list"), accounts, accounts->size(), render(accounts));
        // And in a window made short enough for the list's scroll bar.
        const QSize size = accounts->size();
        accounts->resize(size.width(), 150);
        EXPECT_TRUE(accounts->ScrollBarVisible());
        fit.checkCanvas(where + QStringLiteral(" account list with its scroll bar"), accounts, accounts->size(),
                        render(accounts));
        accounts->resize(size);

        auto balances = std::make_shared<OverviewBalances>();
        const QStringList names{"Consulting Income", "Office Supplies", "Harbourside Wholesale", "Bank Charges",
                                "Checking", "Savings", "Business Credit Card", "Petty Cash"};
        OverviewCanvasData& data = overview->data;
        data = {};
        // Both kinds of list run from the largest loss to the largest gain.
        for (int i = 0; i < names.size(); ++i) {
            const double amount = i % 4 < 2 ? -(kLargest - i % 4) : kLargest - i % 4;
            balances->insert(i + 1, OverviewAccount{names.at(i), amount});
            (i < 4 ? data.SortedExpenseDorivori : data.SortedBalanceDorivori) << i + 1;
        }
        data.MyAccountBalances = balances;
        data.MyMaxExpenseAmount = kLargest;
        data.MyMaxAccountChange = kLargest;
        data.TotalIncome = kLargest;
        data.TotalExpense = -kLargest;
        data.NumberOfTransactions = 1000000;
        // The figures are the open company's.
        overview->dataOpening = OpenCompany::instance().opening();
        fit.checkCanvas(where + QStringLiteral(" overview"), overview, overview->size(), render(overview));

        // The full check and each preprinted layout, with the sample check's texts.
        const CheckLayout::CheckValues sample = CheckLayout::sampleValues();
        CheckDrawing::FullCheck full;
        full.CheckNumber = 100000;
        full.DateIn = QDateTime(QDate(2026, 12, 28), QTime(10, 0));
        full.AmountIn = kLargest;
        full.Payee = sample.Payee;
        full.Memo = sample.Memo;
        full.AddressIn = QStringLiteral("12 Harbour Road\nPortsmouth");
        full.RoutingNumber = QStringLiteral("333333333");
        full.AccountNumber = QStringLiteral("222222222");
        full.MyCompanyName = QStringLiteral("Harbour Books");
        full.CurrencyWord = QStringLiteral("Dollars");
        fit.checkCanvas(where + QStringLiteral(" full check"), main,
                        QSize(CheckDrawing::kFullCheckWidth, CheckDrawing::kFullCheckHeight),
                        [&](QPainter& g) { CheckDrawing::drawFullCheck(g, full, [](const QString&) { return QImage(); }); });
        CheckLayout::CheckValues values = sample;
        values.AmountIn = kLargest;
        values.CheckNumber = 100000;
        values.AddressIn = full.AddressIn;
        for (int type = 1; type <= 4; ++type) {
            const CheckFormats::Format format = CheckFormats::read(type);
            if (!format.found)
                continue;
            const QStringList entries = CheckLayout::parse(format.LayoutText);
            const auto datas = CheckLayout::itemDatas(entries, true, values);
            const auto page = PageSetupText::pagePoints(PageSetupText::layoutFor(format.PageSetupString));
            fit.checkCanvas(where + QStringLiteral(" check layout %1").arg(type), main, QSize(page.width, page.height),
                            [&](QPainter& g) { CheckDrawing::drawPreprinted(g, page, false, entries, datas); });
        }
    }
    // The calendar's title, day names, day numbers and today's strip, for every month.
    auto* calendar = new WinNewCalendarSelector;
    windows << calendar;
    calendar->show();
    for (const char* name : kLocales) {
        PinnedLocale pinned(name);
        for (int month = 1; month <= 12; ++month) {
            calendar->selecteddate = calendar->dateat = QDateTime(QDate(2026, month, 28), QTime(10, 0));
            calendar->ShowMonth();
            QCoreApplication::processEvents();
            fit.checkCanvas(QStringLiteral("%1 calendar month %2").arg(QLatin1String(name)).arg(month), calendar,
                            calendar->size(), render(calendar));
        }
    }
    expectAllFit();
}

// The drawn lists and canvases place their texts by their own layout: each
// is checked with the widest figures it must show whole, in every locale the
// formats are tested in.
TEST_F(WindowTextSweep, DrawnListsFitTheLargestFigures) {
    WinMain* main = showMainWindow();
    ASSERT_NE(main, nullptr);
    auto* separate = new WinViewDorivorIeparate;
    windows << separate;
    separate->show();
    const QList<QWidget*> editors = opened([] { Globals::EditTransaction(-1, -1); });
    ASSERT_EQ(editors.size(), 1);
    auto* transaction = qobject_cast<WinNewTransaction*>(editors.first());
    ASSERT_NE(transaction, nullptr);
    QCoreApplication::processEvents();

    for (const char* name : kLocales) {
        PinnedLocale pinned(name);
        const QString where = QString::fromLatin1(name);
        for (const auto& [list, title] : {std::pair{main->ListTransactions, "register"},
                                          std::pair{separate->ListTransactions, "separate register"}}) {
            const QFont font = bold(list->font());
            const QString at = QStringLiteral("%1 %2").arg(where, QLatin1String(title));
            for (int month = 1; month <= 12; ++month)
                fit.checkRoom(at + QStringLiteral(" Date"), DateHelper::shortDateText(QDate(2026, month, 28)), font,
                              cellRoom(list, 1));
            fit.checkRoom(at + QStringLiteral(" Num"), QStringLiteral("100000"), font, cellRoom(list, 2));
            for (int column : {5, 7, 9})
                for (double amount : {kLargest, -kLargest})
                    fit.checkRoom(at + QStringLiteral(" column %1").arg(column), RegisterRows::amountText(amount), font,
                                  cellRoom(list, column));
        }

        LBSplitEditor* split = transaction->ListBox1;
        const QFont font = bold(split->font());
        const QString at = where + QStringLiteral(" split list");
        for (double amount : {kLargest, -kLargest})
            fit.checkRoom(at + QStringLiteral(" Amount"), RegisterRows::amountText(amount), font,
                          cellRoom(split, LBSplitEditor::Amount));
        fit.checkRoom(at + QStringLiteral(" Num"), QStringLiteral("100000"), font, cellRoom(split, LBSplitEditor::Num));
        for (const QString& method : AppCore::instance().DefaultPaymentMethods)
            fit.checkRoom(at + QStringLiteral(" Pmt Meth."), method, font, cellRoom(split, LBSplitEditor::PmtMeth));

        // The totals bar: each kind's name over its total, inside the field and the bar.
        const int barHeight = MainWindowLayout::find(QStringLiteral("CanvTotals"))->rect.height();
        const QFont nameFont = LayoutFont::font(TotalsBarLayout::kNamePixels);
        const QFont totalFont = LayoutFont::font(TotalsBarLayout::kTotalPixels);
        const int fieldRoom = TotalsBarLayout::kFieldWidth - 2 * TotalsBarLayout::kTextLeft;
        for (const QString& kind : TotalsBarLayout::kindNames())
            fit.checkRoom(where + QStringLiteral(" totals bar name"), kind, nameFont, fieldRoom);
        for (double amount : {kLargest, -kLargest})
            fit.checkRoom(where + QStringLiteral(" totals bar total"),
                          Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QStringLiteral("$")),
                          totalFont, fieldRoom);
        const QFontMetrics names(nameFont), totals(totalFont);
        if (TotalsBarLayout::kNameBaseline - names.ascent() < 0 ||
            TotalsBarLayout::kTotalBaseline + totals.descent() > barHeight)
            fit.fail(QStringLiteral("totals bar: the lines need %1 to %2 px, the bar is %3 high")
                         .arg(TotalsBarLayout::kNameBaseline - names.ascent())
                         .arg(TotalsBarLayout::kTotalBaseline + totals.descent())
                         .arg(barHeight));
    }
    // The chart's scale: every label whole between the picture's left edge
    // and the axis, from the largest loss to a large company's income.
    for (const char* name : kLocales) {
        PinnedLocale pinned(name);
        CanvChartsCore chart;
        chart.mycharttype = 5;
        chart.OldestDate = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
        chart.NewestDate = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
        chart.MinAmount = -kLargest;
        chart.MaxAmount = 14400000;
        chart.ColumnsToDo = 1;
        chart.AccountType = 4;
        chart.HasLoaded = true;
        QImage picture(800, 450, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        PlacedChartTexts g(painter, 800, 450);
        chart.dodraw(g, -1, -1);
        for (const auto& [text, x, width] : g.placed)
            if (x < 0 || x + width > 800)
                fit.fail(QStringLiteral("%1 chart: \"%2\" drawn from %3 to %4 of 800")
                             .arg(QLatin1String(name), text)
                             .arg(x)
                             .arg(x + width));
    }
    expectAllFit();
}

}  // namespace
