#include "data/CompanySettings.h"
#include "data/RecordIds.h"
#include "data/RecurringDue.h"

#include "LedgerFixture.h"

#include <QTimeZone>

namespace {

class RecordingSheet : public RecurReminderSheet {
public:
    void ShowOnMainWindow() override { log << QStringLiteral("show"); }
    void AddItem(const QDateTime& date, qint64 id) override {
        log << QStringLiteral("add %1 %2").arg(date.date().toString(Qt::ISODate)).arg(id);
    }
    void domyendsort() override { log << QStringLiteral("sort"); }
    QStringList log;
};

class RecurringDueTest : public LedgerFixture {
protected:
    RecurringDueTest() {
        ModDataDoers::LastRecurCheckTime = QDateTime();
        RecurReminder::setSheet(&sheet);
    }
    ~RecurringDueTest() override {
        RecurReminder::setSheet(nullptr);
        ModDataDoers::LastRecurCheckTime = QDateTime();
    }
    qint64 item(const QString& lastRecur, qint64 interval, qint64 value) {
        db().execute(QStringLiteral("INSERT INTO RecurringTransactions (LastRecur, RecurInterval, RecurValue, ID) "
                                    "VALUES (?, ?, ?, ?)"),
                     {lastRecur.isEmpty() ? QVariant() : QVariant(lastRecur), interval, value,
                      RecordIds::Next(db(), RecordIds::Table::RecurringItems)});
        return db().lastInsertRowId();
    }
    void clearItems() {
        db().execute(QStringLiteral("DELETE FROM RecurringTransactions"));
        commit();
    }
    QStringList added() const { return sheet.log.filter(QStringLiteral("add ")); }
    // A forced check with alerts lists these ISO dates of the item, and only these.
    void expectDue(const QStringList& dates, qint64 id) {
        sheet.log.clear();
        EXPECT_EQ(ModDataDoers::CheckForRecurred(true, true), dates.size());
        QStringList expected;
        for (const QString& d : dates)
            expected << QStringLiteral("add %1 %2").arg(d).arg(id);
        EXPECT_EQ(added(), expected);
    }
    RecordingSheet sheet;
};

}  // namespace

TEST_F(RecurringDueTest, RecurrenceTexts) {
    EXPECT_EQ(ModDataDoers::GetRecurInfoString(1, 1), QStringLiteral("1 Month"));
    EXPECT_EQ(ModDataDoers::GetRecurInfoString(1, 2), QStringLiteral("2 Months"));
    EXPECT_EQ(ModDataDoers::GetRecurInfoString(2, 0), QStringLiteral("0 Days"));
    EXPECT_EQ(ModDataDoers::GetRecurInfoString(0, -1), QStringLiteral("-1 Year"));
    EXPECT_EQ(ModDataDoers::GetRecurInfoString(5, 3), QStringLiteral("3 s"));

    EXPECT_EQ(ModDataDoers::GetNextRecurDate(1, 1, QDateTime()), QStringLiteral("None"));
    // A past 10 March steps to 10 April even though that is past too.
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(1, 1, QDateTime(QDate(2024, 3, 10), QTime(0, 0))),
              QStringLiteral("4/10/2024"));
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(1, 1, QDateTime(QDate(2025, 1, 31), QTime(0, 0))),
              QStringLiteral("2/28/2025"));
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(0, 1, QDateTime(QDate(2024, 2, 29), QTime(0, 0))),
              QStringLiteral("2/28/2025"));
    // An item on the 31st entered on 30 November.
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(1, 1, QDateTime(QDate(2026, 11, 30), QTime(0, 0)), 31),
              QStringLiteral("12/31/2026"));
    // No date the program reads lies that far ahead.
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(0, 2147483647, QDateTime(QDate(2024, 3, 10), QTime(0, 0))),
              QStringLiteral("None"));
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(0, 7976, QDateTime(QDate(2024, 3, 10), QTime(0, 0))),
              QStringLiteral("None"));
    // An interval naming no unit has no next date, as the due check enters none.
    EXPECT_EQ(ModDataDoers::GetNextRecurDate(3, 1, QDateTime(QDate(2024, 3, 10), QTime(0, 0))),
              QStringLiteral("None"));
}

// Each case: a pinned today, one item, and the occurrences found.
TEST_F(RecurringDueTest, OccurrencesDueUpToTodayAcrossMonthEndsAndLeapDays) {
    struct Case {
        QDate today;
        const char* lastRecur;
        qint64 interval;
        qint64 value;
        QStringList dates;
    };
    const std::vector<Case> cases{
        {{2025, 3, 15}, "2025-03-14 00:00:00", 2, 1, {"2025-03-15"}},
        {{2025, 3, 15}, "2025-03-15 00:00:00", 2, 1, {}},
        {{2025, 3, 15}, "2024-12-15 00:00:00", 1, 1, {"2025-01-15", "2025-02-15", "2025-03-15"}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 0, 2, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 0, 0, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 1, -1, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 3, 1, {}},
        {{2025, 3, 15}, "", 2, 1, {}},
        // Month ends: a month that lacks the day falls on its last day, never
        // in the month after, and the day comes back where the month has it.
        {{2025, 4, 30}, "2025-01-31 00:00:00", 1, 1, {"2025-02-28", "2025-03-31", "2025-04-30"}},
        // Daily over the end of a leap February.
        {{2024, 3, 1}, "2024-02-27 00:00:00", 2, 1, {"2024-02-28", "2024-02-29", "2024-03-01"}},
        // Yearly from a leap day: February's last day in the other years.
        {{2028, 3, 2}, "2024-02-29 00:00:00", 0, 1, {"2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
        // Monthly from 29 February in a leap year keeps the 29th.
        {{2024, 5, 1}, "2024-01-29 00:00:00", 1, 1, {"2024-02-29", "2024-03-29", "2024-04-29"}},
        // The last day of the period counts when today is that day.
        {{2024, 2, 29}, "2023-02-28 00:00:00", 0, 1, {"2024-02-28"}},
        {{2024, 2, 28}, "2023-03-01 00:00:00", 0, 1, {}},
        {{2024, 2, 29}, "2024-01-29 00:00:00", 1, 1, {"2024-02-29"}},
        // A count so large that one step leaves the range of dates ends the
        // walk instead of wrapping around or running for ever.
        {{2025, 3, 15}, "2024-03-15 00:00:00", 0, 2147483647, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 1, 2147483647, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 2, 2147483647, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 0, 999999, {}},
        // Counts and intervals past 32 bits are read whole, never as the
        // count their low bits make (1 Day, 13 Months, 1 Month).
        {{2025, 3, 15}, "2025-03-01 00:00:00", 2, 4294967297, {}},
        {{2025, 3, 15}, "2024-02-15 00:00:00", 1, 4294967309, {}},
        {{2025, 3, 15}, "2024-03-15 00:00:00", 0, 4611686018427387904, {}},
        {{2025, 3, 15}, "2025-02-15 00:00:00", 4294967297, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 from %2 (%3 x %4)")
                         .arg(c.today.toString(Qt::ISODate), QLatin1String(c.lastRecur))
                         .arg(c.interval)
                         .arg(c.value)
                         .toStdString());
        PinnedClock pinned(QDateTime(c.today, QTime(9, 30)));
        clearItems();
        const qint64 id = item(QString::fromLatin1(c.lastRecur), c.interval, c.value);
        commit();
        expectDue(c.dates, id);
        if (!c.dates.isEmpty()) {
            EXPECT_EQ(sheet.log.first(), QStringLiteral("show"));
            EXPECT_EQ(sheet.log.last(), QStringLiteral("sort"));
        } else {
            EXPECT_TRUE(sheet.log.isEmpty());
        }
    }
}

// The day kept beside LastRecur says which day a month's end stands for; a
// LastRecur changed without it (by an older version) falls on its own day.
TEST_F(RecurringDueTest, TheKeptDayGivesTheMonthsAfterAShortOne) {
    PinnedClock pinned(QDateTime(QDate(2027, 3, 2), QTime(9, 30)));
    RecurDay::keep(db());
    struct Case {
        const char* lastRecur;
        int day;
        QStringList dates;
    } cases[] = {
        {"2026-11-30 00:00:00", 31, {"2026-12-31", "2027-01-31", "2027-02-28"}},
        {"2026-11-30 00:00:00", 30, {"2026-12-30", "2027-01-30", "2027-02-28"}},
        {"2026-11-15 00:00:00", 31, {"2026-12-15", "2027-01-15", "2027-02-15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastRecur);
        clearItems();
        const qint64 id = item(QString::fromLatin1(c.lastRecur), 1, 1);
        db().execute(QStringLiteral("UPDATE RecurringTransactions SET RecurDay = ?"), {c.day});
        commit();
        expectDue(c.dates, id);
    }
}

TEST_F(RecurringDueTest, UnforcedChecksLookAtMostOncePerRemindTime) {
    item(QStringLiteral("2025-03-14 00:00:00"), 2, 1);
    Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), 1.0);  // an hour
    const QDateTime start(QDate(2025, 3, 15), QTime(10, 0));
    {
        PinnedClock at(start);
        EXPECT_EQ(ModDataDoers::CheckForRecurred(false, false), 1);  // the first check always looks
        EXPECT_EQ(ModDataDoers::LastRecurCheckTime, start);
        EXPECT_TRUE(sheet.log.isEmpty());  // alerts off: counted only
    }
    {
        PinnedClock at(start.addSecs(3599));
        EXPECT_EQ(ModDataDoers::CheckForRecurred(true, false), 0);
        EXPECT_EQ(ModDataDoers::LastRecurCheckTime, start);
        EXPECT_TRUE(sheet.log.isEmpty());
        EXPECT_EQ(ModDataDoers::CheckForRecurred(true, true), 1);  // forced: looks and resets
        EXPECT_EQ(ModDataDoers::LastRecurCheckTime, start.addSecs(3599));
    }
    {
        PinnedClock at(start.addSecs(3599 + 3600));
        EXPECT_EQ(ModDataDoers::CheckForRecurred(true, false), 1);
    }
    // Other stored values are seconds; 0 and 2 are a day and half an hour.
    const std::vector<std::pair<double, qint64>> settings{{0, 86400}, {2, 1800}, {90, 90}};
    for (const auto& [setting, seconds] : settings) {
        Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), setting);
        ModDataDoers::LastRecurCheckTime = start;
        PinnedClock before(start.addSecs(seconds - 1));
        EXPECT_EQ(ModDataDoers::CheckForRecurred(false, false), 0) << seconds;
        PinnedClock after(start.addSecs(seconds));
        EXPECT_GT(ModDataDoers::CheckForRecurred(false, false), 0) << seconds;
    }
}
