/*
 * Tests the link to the companion program over a local socket, with a fake peer on the other end.
 * A request passed to DoConnect is checked as the exact bytes the peer receives. Reply bytes sent
 * by the peer collect in the link's buffer, and each complete frame either updates the currency
 * table or reaches the import window hook, whose calls are recorded in shown. Failures are read
 * from the recorded messages. The socket path, the user check, the currency source and the link
 * factory are shared static state, so a test sets them before the link connects.
 */
#include "CompanionFixture.h"

#include "base/OpenCompany.h"
#include "import/CompanionLookups.h"
#include "support/Waits.h"

#include <QTest>

// Each row uses a new peer and a new link. Requests starting with 01 go out under 00001 with the
// bare list name; 02, 03 and 04 go out under 00002 with the prefix, the name and a since part
// joined by three hyphens.
TEST_F(CompanionFixture, RequestFramesByteForByte) {
    struct Case {
        const char* request;
        // At 1, a 02 request is preceded by a CURRENCIES frame on the same connection, as the
        // first 02-DEBTS row shows; 0 and 2 send the item request alone. A 01-CURRENCIES request
        // at 1 still writes a single frame.
        int currenciesFrom;
        QVariant lastTime;  // invalid: never set
        // Makes one request ask for everything despite a stored time: 02-PAYMENTS with 2014-03-01
        // 10:15:00 goes out with that time when this is false and with "all" when it is true.
        bool nextAsAll;
        // Empty for an unknown name or prefix, such as 02-STUFF or 07-DEBTS: the link still
        // connects but writes nothing, not even the currency frame that source 1 would otherwise
        // add.
        const char* written;
    };
    const Case cases[] = {
        {"01-CURRENCIES", 1, {}, false, "<TYMDO>00001<TYMDO>CURRENCIES<TYMDO>"},
        {"01-EMPLOYEES", 0, {}, false, "<TYMDO>00001<TYMDO>EMPLOYEES<TYMDO>"},
        {"02-DEBTS", 1, {}, false,
         "<TYMDO>00001<TYMDO>CURRENCIES<TYMDO><TYMDO>00002<TYMDO>02---DEBTS---all<TYMDO>"},
        {"02-DEBTS", 0, {}, false, "<TYMDO>00002<TYMDO>02---DEBTS---all<TYMDO>"},
        {"02-DEBTS", 2, {}, false, "<TYMDO>00002<TYMDO>02---DEBTS---all<TYMDO>"},
        {"02-PAYMENTS", 0, QStringLiteral("2014-03-01 10:15:00"), false,
         "<TYMDO>00002<TYMDO>02---PAYMENTS---2014-03-01 10:15:00<TYMDO>"},
        {"02-PAYMENTS", 0, QStringLiteral("2014-03-01 10:15:00"), true, "<TYMDO>00002<TYMDO>02---PAYMENTS---all<TYMDO>"},
        // Only a time the program wrote goes out as the since part.
        {"02-PAYMENTS", 0, QStringLiteral("'; DROP TABLE x"), false, "<TYMDO>00002<TYMDO>02---PAYMENTS---all<TYMDO>"},
        {"04-INVOICES", 0, QStringLiteral("2014-03-01 10:15:00"), true, "<TYMDO>00002<TYMDO>04---INVOICES---all<TYMDO>"},
        {"03-INVOICES", 0, QStringLiteral("2014-03-01 10:15:00"), false, "<TYMDO>00002<TYMDO>03---INVOICES---all<TYMDO>"},
        {"02-STUFF", 1, {}, false, ""},
        {"07-DEBTS", 1, {}, false, ""},
    };
    for (const Case& c : cases) {
        FakeCompanion peer;
        MyBranSyncer::socketPath() = peer.path();
        ModCurrency::setupdatecurrenciesfrom(c.currenciesFrom);
        // Rows share one company file, so the time stored by an earlier row must go, or a row with
        // no lastTime would send that time instead of "all".
        file.db().execute(QStringLiteral("DELETE FROM CompanySettings WHERE SettingName = 'BRNSYNClasttime'"));
        file.db().commit();
        if (c.lastTime.isValid())
            setting("BRNSYNClasttime", c.lastTime);
        MyBranSyncer sender;
        sender.DoNextAsAll = c.nextAsAll;
        sender.DoConnect(QString::fromLatin1(c.request), false);
        ASSERT_TRUE(peer.waitForClient());
        const QByteArray expected(c.written);
        if (!expected.isEmpty()) {
            ASSERT_TRUE(peer.waitForBytes(expected.size())) << c.request;
        }
        // waitForBytes ends once the expected length has arrived; this further wait lets surplus
        // bytes show up. For rows that expect nothing it is the only wait before the comparison.
        FakeCompanion::settle();
        EXPECT_EQ(peer.received(), expected) << c.request;
        // The flag serves one request only. The 02-PAYMENTS and 04-INVOICES rows start with it set
        // and must find it cleared after sending.
        EXPECT_FALSE(sender.DoNextAsAll) << c.request;
        EXPECT_TRUE(sender.ThenToDo.isEmpty());
    }
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(CompanionFixture, ARequestOnAConnectedLinkGoesOutAtOnce) {
    MyBranSyncer& l = connected(QStringLiteral("01-CURRENCIES"));
    ASSERT_TRUE(l.IsConnected());
    // The second request reuses the open connection, so both frames reach the same peer in call
    // order. Its second argument also replaces the setup flag left by the first request.
    l.DoConnect(QStringLiteral("01-CLIENTCONTACTS"), true);
    ASSERT_TRUE(companion.waitForBytes(69));
    EXPECT_EQ(companion.received(),
              QByteArray("<TYMDO>00001<TYMDO>CURRENCIES<TYMDO><TYMDO>00001<TYMDO>CLIENTCONTACTS<TYMDO>"));
    EXPECT_TRUE(l.ForMyCompanySetup);
}

TEST_F(CompanionFixture, AReplyInThreeReadsIsHandledOnce) {
    connected();
    // The tags around the payload belong to the payload and must survive; only the outer reply
    // frame is stripped.
    const QByteArray reply = FakeCompanion::reply("DEBTCREDITTYPES", "<DCTYPE0>Design//////////T1//////////2<DCTYPE0>");
    // Cuts inside the first and the last tag.
    companion.send(reply, {3, reply.size() - 2});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].payload, QStringLiteral("<DCTYPE0>Design//////////T1//////////2<DCTYPE0>"));
    EXPECT_EQ(shown[0].dataType, 1);
    EXPECT_EQ(shown[0].importMode, -1);
    EXPECT_TRUE(link->BufferHere.bytes().isEmpty());
}

TEST_F(CompanionFixture, RepliesInOneReadAreHandledInStreamOrder) {
    ModCurrency::setupdatecurrenciesfrom(1);
    connected(QStringLiteral("01-DEBTCREDITTYPES"), true);
    // Five complete replies and the start of a sixth. Names match in any letter case, and a list
    // reply with an empty payload still opens the window. 03-DEBTS and SOMETHING are skipped
    // without a message and without holding up what follows, so two windows are expected.
    const QByteArray stream =
        FakeCompanion::reply("CURRENCIES", "<CURRENCY0></ID/>CU-1</ID/></CHAR/>$</CHAR/><CURRENCY0>") +
        FakeCompanion::reply("02-payments", "<POSSIBLTRANSACTIONITEM0></ID/>PY1</ID/><POSSIBLTRANSACTIONITEM0>") +
        FakeCompanion::reply("DebtCreditTypes", "") + FakeCompanion::reply("03-DEBTS", "x") +
        FakeCompanion::reply("SOMETHING", "y") + QByteArray("<BRNDO>EMPLOY");
    companion.send(stream);
    ASSERT_EQ(shown.size(), 2);
    // The currency reply came first: the table had changed when the items showed.
    ASSERT_EQ(shown[0].currenciesThen.size(), 1);
    EXPECT_EQ(shown[0].currenciesThen[0].value(0), QStringLiteral("CU-1"));
    EXPECT_EQ((std::tuple(shown[0].dataType, shown[0].importMode, shown[0].forSetup)), std::tuple(2, 2, false));
    // A list reply carries who asked, and is read as a list.
    EXPECT_EQ((std::tuple(shown[1].dataType, shown[1].importMode, shown[1].forSetup)), std::tuple(1, -1, false));
    // The currency reply cleared the flag; the start of the next reply waits.
    EXPECT_FALSE(link->ForMyCompanySetup);
    EXPECT_EQ(link->BufferHere.bytes(), QByteArray("<BRNDO>EMPLOY"));
    // Completes the name begun in the previous read: EMPLOY plus EES. The link has to join both
    // reads before it can recognise the reply.
    companion.send("EES<BRNDO><CLIENTCONTACT0></ID/>EM1</ID/><CLIENTCONTACT0><BRNDO>");
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].dataType, 2);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(CompanionFixture, ARefusedConnectionShowsTheMessageOnceAndAPeerCloseNone) {
    MyBranSyncer::socketPath() = companion.deadPath();
    link = std::make_unique<MyBranSyncer>();
    link->DoConnect(QStringLiteral("01-CURRENCIES"), false);
    FakeCompanion::settle();
    EXPECT_EQ(ui.messages(), QStringList{kLinkError});
    EXPECT_FALSE(link->IsConnected());

    // Drops the refusal message so that the last check covers only the close by the peer, which
    // must end the connection silently.
    ui.shown.clear();
    MyBranSyncer::socketPath() = companion.path();
    connected();
    companion.closeClient();
    FakeCompanion::settle();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_FALSE(link->IsConnected());
}

TEST_F(CompanionFixture, AnotherUsersPeerIsToldNothing) {
    // One more than our own user id can never equal it, so the link must take the peer for another
    // user's. It then disconnects before writing its waiting request and ignores what the peer
    // sends.
    MyBranSyncer::peerUserId = [](qintptr) { return MyBranSyncer::ownUserId() + 1; };
    connected(QStringLiteral("01-CURRENCIES"));
    companion.send(FakeCompanion::reply("DEBTCREDITTYPES", "<DCTYPE0>a//////////T1//////////2<DCTYPE0>"));
    EXPECT_TRUE(companion.received().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(ui.messages(), QStringList{kLinkError});
    EXPECT_FALSE(link->IsConnected());
}

TEST_F(CompanionFixture, AnOversizedReplyIsDroppedWithTheLink) {
    ModCurrency::setupdatecurrenciesfrom(1);
    const QList<QStringList> before = ModCurrency::currencies();
    connected(QStringLiteral("01-CURRENCIES"));
    QByteArray huge("<BRNDO>CURRENCIES<BRNDO><CURRENCY0></ID/>CU-9</ID/><CURRENCY0>");
    // The filler alone is as long as the limit, and the currency text comes on top. The frame is
    // otherwise complete, so if it were accepted, CU-9 would enter the currency table and the
    // comparison with before would fail.
    huge.append(QByteArray(CompanionFrames::kMaxReplyBytes, ' '));
    huge.append("<BRNDO>");
    companion.send(huge);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ui.messages().isEmpty(); }, kWorkDeadlineMs));
    EXPECT_EQ(ui.messages(), QStringList{kLinkError});
    EXPECT_EQ(ModCurrency::currencies(), before);
    EXPECT_FALSE(link->IsConnected());
    EXPECT_TRUE(link->BufferHere.bytes().isEmpty());
}

TEST_F(CompanionFixture, AReplyForAClosedFileGoesNowhere) {
    connected();
    // The file that asked is gone; another one is open in its place.
    auto& open = OpenCompany::instance().OrdersDB;
    // Moving the pointer keeps the asking database alive while another takes its place, so the
    // link has to notice that the open company changed, not that a database is missing.
    auto asked = std::move(open);
    open = std::make_unique<db::Database>();
    ASSERT_TRUE(open->open(file.folder() + QStringLiteral("/other.rudo")));
    // An empty list reply normally opens the window, so an empty shown here means the reply was
    // turned away because of the changed file.
    companion.send(FakeCompanion::reply("DEBTCREDITTYPES", ""));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(link->IsConnected());
    // Puts the asking database back for whatever runs after the test body; the assignment destroys
    // the temporary one.
    open = std::move(asked);
}

TEST_F(CompanionFixture, TheFactoryMakesTheLinkTheSendersUse) {
    MyBranSyncer::install();
    // No link is created here by hand: the request itself has to obtain one through the installed
    // factory, connect it and send.
    Globals::CompanionRequest(QStringLiteral("01-EMPLOYEES"));
    ASSERT_TRUE(companion.waitForBytes(34));
    EXPECT_EQ(companion.received(), QByteArray("<TYMDO>00001<TYMDO>EMPLOYEES<TYMDO>"));
    ASSERT_NE(dynamic_cast<MyBranSyncer*>(Globals::MyIPC().get()), nullptr);
    // The link and the factory are global and would outlive this test, so both are cleared for the
    // tests that follow.
    Globals::resetCompanionLink();
    Globals::setCompanionLinkFactory(nullptr);
}

TEST_F(CompanionFixture, AReplyIsNeverHandledInsideAnother) {
    connected();
    bool inFirst = false;
    int seenWhileInFirst = 0;
    CompanionSeams::instance().ShowImportWindow = [&](const QString& payload, int type, int mode, bool setup,
                                                      const CompanionLists::ReplyRows&) {
        shown.push_back({payload, type, mode, setup, {}});
        // Only the first call sends another reply; without this condition the second call would
        // send again and the exchange would not end.
        if (shown.size() == 1) {
            // A message's event loop runs here; the next reply arrives in it.
            inFirst = true;
            companion.send(FakeCompanion::reply("EMPLOYEES", "second"));
            seenWhileInFirst = int(shown.size());
            inFirst = false;
        }
    };
    companion.send(FakeCompanion::reply("DEBTCREDITTYPES", "first"));
    // The second reply's bytes may reach the link only after the first
    // handling ended; a loaded machine can take longer than one settle.
    (void)QTest::qWaitFor([&] { return shown.size() >= 2; }, kWorkDeadlineMs);
    // A count of 1 means the second reply was held back while the first was being handled; 2 would
    // mean it was handled inside that call.
    EXPECT_EQ(seenWhileInFirst, 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].payload, QStringLiteral("second"));
    EXPECT_FALSE(inFirst);
}

TEST_F(CompanionFixture, AReplyWaitsForAnotherActionsPendingWrites) {
    connected();
    // Setting Name to itself changes no data but opens a transaction, which stands for another
    // action's unfinished writes.
    file.db().execute(QStringLiteral("UPDATE Dorivori SET Name = Name"));
    ASSERT_TRUE(file.db().inTransaction());
    companion.send(FakeCompanion::reply("DEBTCREDITTYPES", "x"));
    EXPECT_TRUE(shown.isEmpty());
    file.db().commit();
    // Nothing more is sent after the commit, so the link itself must return to the held reply once
    // the transaction has ended, and deliver it once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !shown.isEmpty(); }, kWorkDeadlineMs));
    EXPECT_EQ(shown.size(), 1);
}
