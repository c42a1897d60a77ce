/*
 * Reads typed dates and writes dates as text. parsedateb() is the way in for typed text: it picks
 * validDate() or the system's short date parser, can retry with the current year added, and then
 * adjusts and limits the year. validDate() depends on the order of day, month and year, which is
 * learned at first use and kept in learnedOrder under orderMutex. Reading failures come back as
 * false with the caller's date unchanged.
 */
#include "format/ModDataDoers.h"

#include "base/OpenCompany.h"
#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "format/DateHelper.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Differs from the -1 that learnOrder() sets, so "not tried yet" and "tried without success" stay
// apart and a failed sample is not tried again on each call.
constexpr int kUnlearned = -9;

// Positions (0, 1 or 2) of the year, month and day parts in a typed date,
// learned once per run from the user's short date of 31 December 2005.
struct DateOrder {
    int year = kUnlearned;
    int month = kUnlearned;
    int day = kUnlearned;
};

QMutex orderMutex;
DateOrder learnedOrder;

DateOrder learnOrder() {
    DateOrder order;
    order.year = -1;
    // The three numbers share no digits pair, so each can be found by search, and "05" matches
    // both "2005" and a short year. "12/31/2005" gives positions 0, 3 and 8, so month 0, day 1,
    // year 2. A month written as a name lacks "12", and the order stays unusable.
    const QString sample = DateHelper::shortDateText(QDate(2005, 12, 31));
    const int y = sample.indexOf(QStringLiteral("05"));
    const int m = sample.indexOf(QStringLiteral("12"));
    const int d = sample.indexOf(QStringLiteral("31"));
    if (y < 0 || m < 0 || d < 0)
        return order;
    std::array<std::pair<int, char>, 3> parts{{{y, 'y'}, {m, 'm'}, {d, 'd'}}};
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < 3; ++i) {
        if (parts[i].second == 'y')
            order.year = i;
        else if (parts[i].second == 'm')
            order.month = i;
        else
            order.day = i;
    }
    return order;
}

DateOrder currentOrder() {
    // The lock covers both the test and the learning, so threads arriving together learn the order
    // once.
    QMutexLocker lock(&orderMutex);
    if (learnedOrder.year == kUnlearned)
        learnedOrder = learnOrder();
    return learnedOrder;
}

// An empty or non-numeric part reads as 0, which no real day accepts.
int readPart(const QString& part) {
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

namespace ModDataDoers {

void resetLearnedDateOrder() {
    QMutexLocker lock(&orderMutex);
    learnedOrder = DateOrder();
}

bool validDate(const QString& text, QDateTime& date) {
    const DateOrder order = currentOrder();
    if (order.year < 0 || order.month < 0 || order.day < 0)
        return false;

    QString separators = text;
    // What is left after the digits are removed must be one or two equal characters: "3/4/24"
    // leaves "//" and passes, while "3-4/24" leaves "-/" and is refused.
    separators.remove(QRegularExpression(QStringLiteral("[0-9]")));
    if (separators.isEmpty() || separators.size() > 2 || (separators.size() == 2 && separators[0] != separators[1]))
        return false;
    const QChar separator = separators[0];

    QStringList parts = text.split(separator);
    const int currentYear = Clock::today().year();
    // One separator gives two parts and two give three, so after this step there are three and the
    // learned positions are valid indexes. With month, day, year order, "3/4" gets the current
    // year at index 2.
    if (parts.size() == 2)
        parts.insert(order.year, QStringLiteral("%1").arg(currentYear, 4, 10, QLatin1Char('0')));

    int year = readPart(parts[order.year]);
    // A short year falls in the current century: while the current year is 20xx, "24" becomes 2024
    // and "99" becomes 2099.
    if (year < 100)
        year += currentYear / 100 * 100;
    const int month = readPart(parts[order.month]);
    const int day = readPart(parts[order.day]);
    if (!QDate::isValid(year, month, day))
        return false;
    date = QDateTime(QDate(year, month, day), QTime(0, 0));
    return true;
}

bool parsedateb(const QString& text, QDateTime& date, bool insertYear) {
    try {
        QDateTime parsed;
        bool ok = false;
        if (OpenCompany::instance().DATEFORMATUSED == 2) {
            ok = validDate(text, parsed);
        } else {
            const QDate day = DateHelper::parseShortDate(text);
            ok = day.isValid();
            parsed = QDateTime(day, QTime(0, 0));
        }
        // The retry uses the system's parser even when validDate() made the first attempt.
        if (!ok && insertYear) {
            const QDate day = DateHelper::parseShortDate(TryToInsertCurrentYear(text));
            ok = day.isValid();
            parsed = QDateTime(day, QTime(0, 0));
        }
        if (!ok)
            return false;
        // A year typed as 25 may be read as year 25 and becomes 2025. Adding 2000 keeps 29
        // February valid, since the leap year pattern repeats every 400 years.
        if (parsed.date().year() < DateHelper::kFirstYearRead)
            parsed = parsed.addYears(2000);
        // A later year would be stored as a date that nothing reads back.
        if (parsed.date().year() > DateHelper::kLastYearRead)
            return false;
        date = parsed;
        return true;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcFormat(), "ModDataDoers::parsedateb", e);
        return false;
    }
}

// The first of "/", "-" and "." found in the text is reused before the year, so "3/4" becomes
// "3/4/" and the current year.
QString TryToInsertCurrentYear(const QString& text) {
    QString separator;
    for (const char* candidate : {"/", "-", "."}) {
        if (text.contains(QLatin1String(candidate))) {
            separator = QLatin1String(candidate);
            break;
        }
    }
    return text + separator + QString::number(Clock::today().year());
}

// A valid date wins over the text, and the text is read without the retry that adds a year.
QDateTime FRMstrippeddate(const QDateTime& date, const QString& text) {
    QDateTime result = Clock::now();
    if (date.isValid()) {
        result = date;
    } else if (!text.isEmpty()) {
        if (!parsedateb(text, result, false))
            result = Clock::now();
    }
    return QDateTime(result.date(), QTime(0, 0));
}

QString FRMDate(const QDateTime& date) { return date.isValid() ? DateHelper::shortDateText(date.date()) : QString(); }

QString FRMDateTime(const QDateTime& date) {
    if (!date.isValid())
        return {};
    return DateHelper::shortDateText(date.date()) + QStringLiteral(" at ") + DateHelper::longTimeText(date.time());
}

// Compares days and ignores the time. A missing date on either side gives false, so false does not
// prove that first is earlier.
bool DateIsOnOrAfter(const QDateTime& first, const QDateTime& second) {
    if (!first.isValid() || !second.isValid())
        return false;
    return first.date() >= second.date();
}

// The two sides are treated differently: a missing self throws, a missing other just counts as
// another day.
bool IsSameDayAs(const QDateTime& self, const QDateTime& other) {
    if (!self.isValid())
        throw NilObjectException(QStringLiteral("IsSameDayAs called on a missing date"));
    return other.isValid() && self.date() == other.date();
}

}  // namespace ModDataDoers
