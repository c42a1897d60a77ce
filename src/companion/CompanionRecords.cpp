/*
 * Cuts a companion reply into numbered entries and tagged fields, and turns field text into
 * numbers, amounts and dates. A caller cuts the text with numberedEntries(), has firstUnreadable()
 * check the entries, and then takes single values with field(). The loops over a whole reply share
 * one static pointer to the innermost Reading and ask it through stop() whether Cancel was
 * pressed. A cancelled loop returns an empty result that looks like a valid one, so the caller
 * must ask cancelled() before it uses what came back.
 */
#include "companion/CompanionRecords.h"

#include "base/UserLocale.h"
#include "base/localizations.h"
#include "format/CurrencyTable.h"
#include "format/NumberMask.h"
#include "import/ImportText.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace CompanionRecords {

namespace {

// The innermost reading under way (the main thread's only).
Reading* s_reading = nullptr;

// Tags found between two looks for Cancel while a reply is cut into entries.
constexpr int kTagsBetweenLooks = 256;

}  // namespace

// The progress window is made first; then this reading takes the place of the one before it, which
// is kept in outer_. Nested readings thus form a stack.
Reading::Reading()
    : progress_(std::make_unique<ImportText::ReadingProgress>(
          localizations::getlocalstring(QStringLiteral("Reading the reply from Brannoscope...")))),
      outer_(std::exchange(s_reading, this)) {}

// Puts the outer reading back, so readings must end in the reverse order of their start.
Reading::~Reading() { s_reading = outer_; }

bool Reading::stop() {
    Reading* reading = s_reading;
    if (!reading)
        return false;
    // The answer is kept: once Cancel was seen, every later call says true without asking the
    // window again. Only the innermost reading is marked, not its outer one.
    if (!reading->cancelled_ && ImportText::ReadingProgress::cancelAsked())
        reading->cancelled_ = true;
    return reading->cancelled_;
}

// One pass notes, per number, where the content starts and ends. For "<DCTYPE0>ab<DCTYPE0>" the
// head has 7 characters, the content starts at 9, the second tag stands at 11, and the entry is
// "ab".
QStringList numberedEntries(const QString& text, const QString& head) {
    // Per number: where its first tag ends, where its second starts.
    QHash<qint64, std::pair<qsizetype, qsizetype>> found;
    qsizetype at = 0;
    int tags = 0;
    while ((at = text.indexOf(head, at)) >= 0) {
        if (++tags % kTagsBetweenLooks == 0 && Reading::stop())
            return {};
        qsizetype digitsEnd = at + head.size();
        while (digitsEnd < text.size() && text.at(digitsEnd).isDigit() && text.at(digitsEnd).unicode() < 128)
            ++digitsEnd;
        const qsizetype digits = digitsEnd - (at + head.size());
        // A head followed by anything but 1 to 9 ASCII digits and ">" is no tag of this list, such
        // as a longer tag name that begins alike. The bound of 9 digits keeps the number well
        // inside qint64.
        if (digits == 0 || digits > 9 || digitsEnd >= text.size() || text.at(digitsEnd) != QLatin1Char('>')) {
            at += head.size();
            continue;
        }
        const qint64 n = QStringView(text).mid(at + head.size(), digits).toLongLong();
        auto it = found.find(n);
        if (it == found.end())
            found.insert(n, {digitsEnd + 1, -1});
        else if (it->second < 0)
            it->second = at;
        // A third or later tag of the same number changes nothing; the first two fix the entry.
        at = digitsEnd + 1;
    }
    QStringList entries;
    // Entries come out in the order of their numbers, not of their place in the text. With 0, 1
    // and 3 present the list holds two entries, and 3 is dropped.
    for (qint64 n = 0;; ++n) {
        const auto it = found.constFind(n);
        if (it == found.constEnd())
            break;
        const qsizetype start = it->first;
        const qsizetype end = it->second < 0 ? text.size() : it->second;
        entries << text.mid(start, end - start);
    }
    return entries;
}

// The opening and closing tag are the same text. In "</ID/>17</ID/>" the tag has 6 characters, so
// the value runs from 6 to the second tag at 8.
QString field(const QString& record, const QString& tag) {
    // Empty, never null: a missing field is written as empty text.
    const qsizetype first = record.indexOf(tag);
    if (first < 0)
        return QStringLiteral("");
    const qsizetype start = first + tag.size();
    const qsizetype second = record.indexOf(tag, start);
    const QString value = second < 0 ? record.mid(start) : record.mid(start, second - start);
    return value.isNull() ? QStringLiteral("") : value;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

namespace {

// The number and the locale it was written under.
double numberIn(const QString& text, bool* ok, QLocale& written) {
    if (text.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool read = false;
    written = UserLocale::get();
    double value = LocaleNumber::readWritten(text, written, &read);
    // The C locale is tried only after the user's locale failed, so a text both can read takes the
    // user's meaning. `written` tells amount() which of the two applied.
    if (!read) {
        written = QLocale::c();
        value = LocaleNumber::readWritten(text, written, &read);
    }
    if (ok)
        *ok = read;
    return read ? value : 0;
}

}  // namespace

double number(const QString& text, bool* ok) {
    QLocale written;
    return numberIn(text, ok, written);
}

double amount(const QString& text) {
    QLocale written;
    bool ok = false;
    const double value = numberIn(text, &ok, written);
    // Text that cannot be read becomes 0 without a sign of it, so a reply has to pass
    // firstUnreadable() before its amounts are used.
    return ok ? LocaleNumber::toCents(text, value, written) : 0;
}

QDate sqlDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return QDate();
    // The pattern checks only the shape: "2023-02-30" matches it, and fromString() then gives an
    // invalid date.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return ImportText::plausibleDate(day) ? day : QDate();
}

BadEntry firstUnreadable(const QStringList& records, const QStringList& dateTags, const QStringList& amountTags,
                         const QStringList& rateTags) {
    for (const QString& record : records) {
        // The same result as for a reply without a bad entry; only Reading::cancelled() tells the
        // two apart.
        if (Reading::stop())
            return {};
        bool bad = false;
        for (const QString& tag : dateTags) {
            const QString value = field(record, tag);
            if (!value.isEmpty() && !sqlDate(value).isValid())
                bad = true;
        }
        for (const QString& tag : amountTags) {
            bool ok = false;
            const double value = number(field(record, tag), &ok);
            // Written as a negated "<=" so that NaN, which fails every comparison, counts as bad
            // too.
            if (!ok || !(std::fabs(value) <= ImportText::kMaxAmount))
                bad = true;
        }
        for (const QString& tag : rateTags) {
            const QString text = field(record, tag);
            bool ok = false;
            const double value = number(text, &ok);
            if (!text.isEmpty() && (!ok || !CurrencyTable::rateInBounds(value)))
                bad = true;
        }
        // All the tags of a record are looked at before it is reported, and the search ends at the
        // first bad record.
        if (bad)
            return {true, field(record, QStringLiteral("</ID/>"))};
    }
    return {};
}

QString unreadableMessage(const QString& id) {
    using localizations::getlocalstring;
    return getlocalstring(QStringLiteral("The reply from Brannoscope could not be read, so nothing was imported.")) +
           QStringLiteral("\r\r") +
           getlocalstring(QStringLiteral("The entry with this ID holds a date or an amount that is not valid:")) +
           QLatin1Char(' ') + id;
}

}  // namespace CompanionRecords
