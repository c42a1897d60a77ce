/*
 * Checks the program-wide commands behind the menus: the display's scaling factor, the building of
 * menu items, opening bill and payment windows, and sending requests over the companion link. The
 * commands run for real, while the windows, services and links they reach are fakes that write
 * what was asked of them into string lists, which the tests compare entry by entry. Services,
 * window makers, translated strings and the link factory are global, so each test installs its own
 * before running a command and takes them out afterwards.
 */
#include "AppFakes.h"
#include "bills/BillCommands.h"
#include "import/CompanionLookups.h"
#include "controls/MenuItemMaker.h"
#include "controls/AccountReportMenu.h"
#include "base/localizations.h"
#include "data/CompanySettings.h"
#include "db/Database.h"
#include "support/TempCompanyFile.h"

#include <QAction>
#include <QImage>
#include <QPaintDevice>

#include <memory>

namespace {

// A main window whose display has the given backing scale.
class ScaledWindow : public QObject, public QPaintDevice {
public:
    explicit ScaledWindow(qreal ratio) : ratio_(ratio) {}
    // Required by QPaintDevice; null because nothing is painted on this window, it is asked for
    // its metrics.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    // QPaintDevice answers its device pixel ratio questions through metric(), so overriding this
    // is enough to imitate a dense display.
    int metric(PaintDeviceMetric m) const override {
        // The whole-number metric drops fractions: a ratio of 1.5 is told as 1.
        if (m == PdmDevicePixelRatio)
            return static_cast<int>(ratio_);
        // The scaled metric carries the ratio multiplied by a fixed factor, which Qt divides out
        // again, so 1.5 survives the int.
        if (m == PdmDevicePixelRatioScaled)
            return static_cast<int>(ratio_ * devicePixelRatioFScale());
        return 100;
    }

private:
    qreal ratio_;
};

// A new QPixmap has undefined contents until it is filled. One solid colour lets a test tell from
// a single pixel which pixmap was used.
QPixmap filled(int width, int height, QColor color) {
    QPixmap p(width, height);
    p.fill(color);
    return p;
}

TEST(ScalingFactorTest, IsOneWithoutAMainWindowAndFollowsItsDisplay) {
    FakeWindows windows;
    EXPECT_EQ(Globals::ScalingFactor(), 1.0f);
    ScaledWindow dense(2);
    windows.mainWin = &dense;
    EXPECT_EQ(Globals::ScalingFactor(), 2.0f);
}

TEST(QuickMakeMenuItemTest, TextIconsAndTag) {
    // Qt takes a single & in an action's text as the mnemonic mark and shows && as one &, so the
    // looked-up "Sichern & Schliessen" is expected as "Sichern && Schliessen".
    localizations::setlocalstrings({{QStringLiteral("Save & Close"), QStringLiteral("Sichern & Schliessen")}});
    const QPixmap red32 = filled(32, 32, Qt::red);
    const QPixmap red16 = filled(16, 16, Qt::red);
    const QPixmap red40x20 = filled(40, 20, Qt::red);
    // Blue is passed as icon2x and red as icon, so the colour found later tells which of the two
    // was taken.
    const QPixmap blue = filled(40, 40, Qt::blue);
    const struct {
        const char* name;
        QString text;
        // In the rows below a plain item shrinks 32x32 to 20x20 and keeps the smaller or oblong
        // icons, while a native item brings even 16x16 to 20x20, or takes 40x40 at ratio 2, which
        // covers the same 20x20 on screen.
        QPixmap icon, icon2x;
        qreal ratio;
        bool keepText, plain;
        QString shown;     // the action's text
        QSize size;        // the icon's size in pixels; empty for no icon
        QRgb colour;       // the icon's colour
        qreal iconRatio;   // the icon pixmap's device pixel ratio
    } cases[] = {
        {"plain text looked up, & shown as itself", "Save & Close", {}, {}, 1, false, true, "Sichern && Schliessen", {}, 0, 1},
        {"keepText skips the lookup", "Save & Close", {}, {}, 1, true, true, "Save && Close", {}, 0, 1},
        {"native item shows & as itself too", "Save & Close", {}, {}, 1, false, false, "Sichern && Schliessen", {}, 0, 1},
        {"plain 32x32 becomes 20x20", "x", red32, blue, 1, true, true, "x", {20, 20}, qRgb(255, 0, 0), 1},
        {"plain 16x16 stays", "x", red16, {}, 1, true, true, "x", {16, 16}, qRgb(255, 0, 0), 1},
        {"plain 40x20 stays", "x", red40x20, {}, 1, true, true, "x", {40, 20}, qRgb(255, 0, 0), 1},
        {"native at ratio 2 takes icon2x", "x", red16, blue, 2, true, false, "x", {40, 40}, qRgb(0, 0, 255), 2},
        {"native at ratio 1 takes icon", "x", red16, blue, 1, true, false, "x", {20, 20}, qRgb(255, 0, 0), 1},
        {"native at ratio 2 without icon2x takes icon", "x", red16, {}, 2, true, false, "x", {20, 20}, qRgb(255, 0, 0), 1},
        {"native without icons has none", "x", {}, {}, 2, true, false, "x", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindows windows;
        ScaledWindow main(c.ratio);
        windows.mainWin = &main;
        // The caller owns the returned action, hence the unique_ptr. 42 is the tag and false the
        // enabled state, both checked below.
        std::unique_ptr<QAction> item(Globals::QuickMakeMenuItem(c.text, c.icon, c.icon2x, 42, false, c.keepText, c.plain));
        EXPECT_EQ(item->text(), c.shown);
        EXPECT_EQ(item->data().toLongLong(), 42);
        EXPECT_FALSE(item->isEnabled());
        // The item comes back loose: it opens no submenu and has not been added to a menu or
        // widget.
        EXPECT_TRUE(item->menu() == nullptr && item->associatedObjects().isEmpty());
        // A default QSize is -1 by -1 and counts as empty, which marks the rows that expect no
        // icon.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(item->icon().isNull());
            continue;
        }
        ASSERT_FALSE(item->icon().isNull());
        const QList<QSize> sizes = item->icon().availableSizes();
        // Exactly one size means the icon holds one pixmap; it also guards first() below against
        // an empty list.
        ASSERT_EQ(sizes.size(), 1);
        // The size is in pixels, but pixmap() wants it before scaling: 40x40 divided by 2 is
        // 20x20, which at ratio 2 gives back the 40x40 pixmap itself.
        const QPixmap shown = item->icon().pixmap(sizes.first() / c.iconRatio, c.iconRatio);
        EXPECT_EQ(shown.size(), c.size);
        EXPECT_EQ(shown.toImage().pixel(shown.width() / 2, shown.height() / 2), c.colour);
    }
    // The string table is global and would otherwise translate texts in later tests.
    localizations::clearlocalstrings();
}

// ---- bills and payments ----------------------------------------------------------------------

class FakeNewBill : public FakeWindow, public NewBillWindow {
public:
    FakeNewBill() : FakeWindow(QStringLiteral("WinNewBill"), FrameKind::Document) {}
    // Records the account's ID as well, so a test can check which account the bill was opened on.
    void PrepForType(int type, qint64 account) override { calls << QStringLiteral("PrepForType %1 %2").arg(type).arg(account); }
    void CreateSemiBlank() override { calls << QStringLiteral("CreateSemiBlank"); }
    QStringList calls;
};

class FakePayBills : public FakeWindow, public PayBillsWindow {
public:
    FakePayBills() : FakeWindow(QStringLiteral("WinPayBills"), FrameKind::Document) {}
    void PrepForType(int type) override { calls << QStringLiteral("PrepForType %1").arg(type); }
    QStringList calls;
};

// Runs the bill commands on a temporary company file with scripted answers. The constructor body
// runs after the members exist, and the destructor body before they go, so the lambdas holding
// `this` are installed and removed while the fakes are alive.
class BillCommandsTest : public ::testing::Test {
protected:
    BillCommandsTest() {
        // Copied before the reset, so the destructor can put back what was there.
        saved_ = AppServices::instance();
        AppServices::instance().reset();
        services().ShowCompanySettings = [this] { opened << QStringLiteral("settings"); };
        services().IRFLoadDorivori = [this] { opened << QStringLiteral("reload accounts"); };
        // Hands out the fixture's own member, which stays owned here; `made` counts how often a
        // window was asked for.
        BillWindows::seams().WinNewBill = [this] { ++made; return &bill; };
        BillWindows::seams().WinPayBills = [this] { ++made; return &pay; };
    }
    ~BillCommandsTest() override {
        BillWindows::seams() = {};
        AppServices::instance() = saved_;
    }
    AppServices& services() { return AppServices::instance(); }
    void turnOnARAP() { Globals::SaveCompanySetting(QStringLiteral("UseDorivoriPayable"), true); }
    // What a second connection sees: committed accounts only.
    QStringList committedAccounts() const {
        db::Database other;
        other.open(file.path(), db::Database::Mode::ReadOnly);
        QStringList out;
        // Each account becomes type, space, name, as in "6 Dorivori Payable"; the ID order makes
        // the list comparable with a fixed one.
        for (const db::Row& r : other.query(QStringLiteral("SELECT Type, Name FROM Dorivori ORDER BY ID")))
            out << r.value(QStringLiteral("Type")).toString() + QLatin1Char(' ') + r.value(QStringLiteral("Name")).toString();
        return out;
    }

    TempCompanyFile file;
    ScriptedUi ui;
    FakeWindows windows;
    FakeNewBill bill;
    FakePayBills pay;
    QStringList opened;
    int made = 0;

private:
    AppServices saved_;
};

// Two functions serve four commands: type 6 is the payable side and type 5 the receivable side.
const struct {
    const char* name;
    void (*command)(int);
    int type;
} kBillCommands[] = {
    {"New Payable Bill", Globals::NewBillOrPayment, 6},
    {"Pay Bills", Globals::PayBillsOrPayments, 6},
    {"New Receivable Payment", Globals::NewBillOrPayment, 5},
    {"Receive Payments", Globals::PayBillsOrPayments, 5},
};

// A missing setting row must count as turned off, the same as a stored false.
TEST_F(BillCommandsTest, WithoutTheSettingRowEveryCommandOffersTheSettingsInstead) {
    file.db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = ?"),
                      {QStringLiteral("UseDorivoriPayable")});
    file.db().commit();
    for (const auto& c : kBillCommands) {
        SCOPED_TRACE(c.name);
        for (const char* answer : {"Cancel", "OK"}) {
            // The fakes' lists keep growing, so they are emptied before each command for the
            // counts below to be about that command.
            ui.shown.clear();
            opened.clear();
            // Queued first, because the command asks its question and needs the answer before it
            // returns.
            ui.answers << QString::fromLatin1(answer);
            c.command(c.type);
            ASSERT_EQ(ui.shown.size(), 1);
            EXPECT_EQ(ui.shown[0].kind, QStringLiteral("ask"));
            EXPECT_EQ(ui.shown[0].text, QStringLiteral("This company has Dorivori Receivable/Payable turned off!"));
            EXPECT_EQ(ui.shown[0].explanation,
                      QStringLiteral("With AR/AP turned off, you simply enter Bills or Payments when they are actually "
                                     "paid. Press OK to edit your company's settings for AR/AP."));
            EXPECT_EQ(ui.shown[0].buttons, (QStringList{"OK", "Cancel"}));
            // Cancel must leave the settings closed; OK opens them once.
            EXPECT_EQ(opened, QString::fromLatin1(answer) == QLatin1String("OK") ? QStringList{"settings"} : QStringList{});
        }
    }
    // Checked after all eight runs, four commands with two answers each: no window was asked for
    // and no account was made.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_TRUE(committedAccounts().isEmpty());
}

TEST_F(BillCommandsTest, NewBillCommitsTheMissingAccountsBeforeTheWindowOpensOnThePayable) {
    turnOnARAP();
    Globals::NewBillOrPayment(6);
    // Both accounts are made although only the payable one is needed for this bill.
    EXPECT_EQ(committedAccounts(), (QStringList{"5 Dorivori Receivable", "6 Dorivori Payable"}));
    EXPECT_FALSE(file.db().inTransaction());
    // The ID is given by the database, so it is looked up rather than assumed.
    const qint64 payable =
        file.db().scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE Type = 6")).toLongLong();
    // The order counts: the window is prepared for type and account before the half-blank bill is
    // created in it.
    EXPECT_EQ(bill.calls, (QStringList{QStringLiteral("PrepForType 6 %1").arg(payable), "CreateSemiBlank"}));
    EXPECT_EQ(opened, QStringList{"reload accounts"});
    EXPECT_EQ(windows.log, QStringList{"show WinNewBill"});
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(BillCommandsTest, PayThenReceiveReuseOneWindowPreparedAgain) {
    turnOnARAP();
    Globals::PayBillsOrPayments(6);
    Globals::PayBillsOrPayments(5);
    EXPECT_EQ(pay.calls, (QStringList{"PrepForType 6", "PrepForType 5"}));
    EXPECT_EQ(windows.log, (QStringList{"show WinPayBills", "show WinPayBills"}));
    // Still two: the second command finds the accounts the first one made and adds none.
    EXPECT_EQ(committedAccounts().size(), 2);
}

TEST_F(BillCommandsTest, AnAccountThatCannotBeMadeShowsTheErrorAndOpensNothing) {
    turnOnARAP();
    // RAISE(FAIL) stops the insert but leaves the transaction open, so ending it is up to the
    // command; the inTransaction() check below depends on that.
    file.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Dorivori BEGIN SELECT RAISE(FAIL, 'refused'); END"));
    // SQLite's schema changes are transactional: left uncommitted, the trigger would vanish with
    // the first command's rollback and the next insert would succeed.
    file.db().commit();
    for (const auto& c : kBillCommands) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        c.command(c.type);
        ASSERT_EQ(ui.shown.size(), 1);
        // The database's reason must reach the user, in either part of the message.
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("refused")) ||
                    ui.shown[0].explanation.contains(QStringLiteral("refused")));
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_TRUE(bill.calls.isEmpty());
    EXPECT_FALSE(file.db().inTransaction());
    EXPECT_TRUE(committedAccounts().isEmpty());
}

// ---- the companion link -----------------------------------------------------------------------

class FakeLink : public CompanionLink {
public:
    // The log belongs to the test and is held by reference, so a link's last entries can still be
    // read after it has been replaced.
    explicit FakeLink(QStringList& log, int number) : log_(log), number_(number) {}
    bool IsConnected() const override { return connected; }
    void DoConnect(const QString& request, bool) override {
        log_ << QStringLiteral("link %1 sends %2").arg(number_).arg(request);
    }
    void abort() override { log_ << QStringLiteral("link %1 aborted").arg(number_); }
    bool connected = false;

private:
    QStringList& log_;
    int number_;
};

TEST(MyIPCTest, AConnectedLinkIsReusedAnUnconnectedOneAbortedAndReplaced) {
    QStringList log;
    int made = 0;
    // The application's wiring installs the real link; this test makes its own.
    Globals::resetCompanionLink();
    Globals::setCompanionLinkFactory({});
    Globals::CompanionRequest(QStringLiteral("01-CURRENCIES"));  // nothing to make a link with yet
    EXPECT_FALSE(Globals::MyIPC());
    // Captures the test's locals by reference, so it must be uninstalled before they go out of
    // scope.
    Globals::setCompanionLinkFactory([&] { return std::make_unique<FakeLink>(log, ++made); });

    Globals::CompanionRequest(QStringLiteral("01-CURRENCIES"));
    auto* first = static_cast<FakeLink*>(Globals::MyIPC().get());
    // A new fake starts unconnected; without this the next request would replace it instead of
    // reusing it.
    first->connected = true;
    Globals::CompanionRequest(QStringLiteral("01-EMPLOYEES"));
    EXPECT_EQ(Globals::MyIPC().get(), first);
    // The next request aborts this link and makes number 2, so `first` is not used past this
    // point.
    first->connected = false;  // dropped
    Globals::CompanionRequest(QStringLiteral("01-CLIENTCONTACTS"));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(log, (QStringList{"link 1 sends 01-CURRENCIES", "link 1 sends 01-EMPLOYEES", "link 1 aborted",
                                "link 2 sends 01-CLIENTCONTACTS"}));
    // The link goes while the log it refers to still exists, then the factory that could make
    // another.
    Globals::resetCompanionLink();
    Globals::setCompanionLinkFactory({});
}

}  // namespace
