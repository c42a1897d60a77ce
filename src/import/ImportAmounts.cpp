#include "import/ImportText.h"

#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "format/NumberMask.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// The amounts of imported files: reading one, and deciding the one notation
// a whole file's amounts are written in.
namespace ImportText {

namespace {

QString amountText(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

}  // namespace

namespace {

// The text without the currency signs the imports drop.
QString withoutSigns(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('$')).remove(QChar(0x20AC)).remove(QChar(0x00A3));
    return plain;
}

bool isSignChar(QChar c) { return c == u'-' || c == u'+' || c == QChar(0x2212); }

// "0,005" under a "," grouping: a group that is nothing but zeros before a
// separator is how another notation writes a fraction, never a thousand.
bool zeroLedGroup(QStringView text, const QLocale& locale) {
    qsizetype at = 0;
    while (at < text.size() && (isSignChar(text[at]) || locale.negativeSign().contains(text[at])))
        ++at;
    const qsizetype zeros = at;
    while (at < text.size() && text[at].digitValue() == 0)
        ++at;
    if (at == zeros || at == text.size() || text[at].isDigit())
        return false;
    const QStringView rest = text.mid(at);
    return !rest.startsWith(locale.decimalPoint()) && !rest.startsWith(u'e', Qt::CaseInsensitive) &&
           !rest.startsWith(locale.exponential(), Qt::CaseInsensitive);
}

// What the whole of an amount's text writes.
struct Written {
    double number = 0;    // the number of `digits`
    QString digits;       // the text read: no currency signs, no parentheses
    bool negated = false;  // written in parentheses, as statements and exported books write a debit
    bool cWritten = false;  // read under the C locale, the only one that reads it whole
};

const LocaleNumber::Reader& cReader() {
    static const LocaleNumber::Reader reader{QLocale::c()};
    return reader;
}

// Reads the whole text under the reader's locale or, where only that reads
// it whole and `orC` allows it, the C locale. False when no reading takes
// the whole text: the number it starts with is no reading of it.
bool numberOf(const QString& text, const LocaleNumber::Reader& reader, Written& written, bool orC = true) {
    written = Written();
    written.digits = withoutSigns(text).trimmed();
    QString& digits = written.digits;
    // A currency sign alone says nothing of an amount.
    if (digits.isEmpty() && !text.trimmed().isEmpty())
        return false;
    if (digits.size() >= 3 && digits.startsWith(u'(') && digits.endsWith(u')')) {
        digits = digits.mid(1, digits.size() - 2).trimmed();
        if (digits.isEmpty() || isSignChar(digits[0]) || reader.locale().negativeSign().contains(digits[0]))
            return false;
        written.negated = true;
    }
    bool whole = false;
    written.number = reader.read(digits, &whole);
    whole = whole && std::isfinite(written.number) && !zeroLedGroup(digits, reader.locale());
    if (!whole && orC) {
        written.number = cReader().read(digits, &whole);
        whole = whole && std::isfinite(written.number) && !zeroLedGroup(digits, QLocale::c());
        written.cWritten = whole;
    }
    if (!whole)
        written.number = 0;
    return whole;
}

double signedNumber(const Written& written) { return written.negated ? -written.number : written.number; }

// Whether a reading is no sum of money in its notation. Digits past the
// cent that are not all zeros are a fraction of a cent, never rounded away;
// zeros there are no decimals ("-45.6700", written by a four-decimal cell
// format, is -45.67).
bool beyondCents(const Written& written, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    const QString& digits = written.digits;
    if (const qsizetype at = point.isEmpty() ? -1 : digits.lastIndexOf(point); at >= 0) {
        for (qsizetype i = at + point.size() + 2; i < digits.size() && digits[i].isDigit(); ++i)
            if (digits[i].digitValue() != 0)
                return true;
    }
    // An exponent writes its decimals elsewhere: the value tells.
    return std::isfinite(written.number) && std::fabs(written.number) < 1e13 &&
           std::round(written.number * 100.0) / 100.0 != written.number;
}

// A reading in one notation alone that is a sum of money there.
bool centsOf(const QString& text, const LocaleNumber::Reader& reader, Written& written) {
    return numberOf(text, reader, written, false) && !beyondCents(written, reader.locale());
}

// An amount written with one "." or ",", one to three digits before it and
// three after it, the last a zero ("2.500", "-3,000", "(0,100)"): a
// thousands group where the separator groups, decimals with zeros past the
// cent where it is the decimal point. False for any other text.
bool twoWaysOf(const QString& text, double& asGroup, double& asDecimals) {
    if (text.size() > 16 || (!text.contains(u'.') && !text.contains(u',')))
        return false;
    QString digits = withoutSigns(text).trimmed();
    if (digits.size() > 12)
        return false;
    bool negative = false;
    if (digits.size() >= 3 && digits.startsWith(u'(') && digits.endsWith(u')')) {
        digits = digits.mid(1, digits.size() - 2).trimmed();
        negative = true;
    }
    qsizetype at = 0;
    if (negative && !digits.isEmpty() && isSignChar(digits[0]))
        return false;  // no amount: a sign inside parentheses
    if (at < digits.size() && isSignChar(digits[at]))
        negative = (digits[at++] != u'+') != negative;
    const qsizetype first = at;
    int whole = 0;
    while (at < digits.size() && at - first < 4 && digits[at] >= u'0' && digits[at] <= u'9')
        whole = whole * 10 + (digits[at++].unicode() - u'0');
    if (at == first || at - first > 3 || at + 4 != digits.size() || (digits[at] != u'.' && digits[at] != u','))
        return false;
    int after = 0;
    for (qsizetype i = at + 1; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return false;
        after = after * 10 + (digits[i].unicode() - u'0');
    }
    if (after % 10 != 0)
        return false;
    const double sign = negative ? -1.0 : 1.0;
    asGroup = sign * (whole * 1000.0 + after);
    // In whole cents, so the double is the one the cents' text reads as.
    asDecimals = sign * ((whole * 100.0 + after / 10) / 100.0);
    return true;
}

QString shownAmount(double amount) { return NumberMask(QStringLiteral("-#,##0.00")).format(amount); }

}  // namespace

bool readNumber(const QString& text, double& number, const LocaleNumber::Reader& reader) {
    Written written;
    const bool whole = numberOf(text, reader, written);
    number = signedNumber(written);
    return whole && std::fabs(number) <= kMaxAmount;
}

bool readAmount(const QString& text, double& amount) {
    return readAmount(text, amount, LocaleNumber::Reader(UserLocale::get()));
}

namespace {

QString pastCentsText(const QString& told) {
    return amountText("The amount \"%1\" has more than two decimal places.").arg(told);
}

Problem problemOf(int line, const QString& text, const LocaleNumber::Reader& reader) {
    Written written;
    if (numberOf(text, reader, written))
        return {line, amountText("The amount \"%1\" is out of range.").arg(text)};
    return {line, amountText("The amount \"%1\" cannot be read as a number.").arg(text)};
}

QString otherFormatText(const QString& text, const QString& deciding, int line) {
    return amountText("The amount \"%1\" is written in another number format than the amount \"%2\" on line %3.")
        .arg(text, deciding)
        .arg(line);
}

// The problem of an amount a file's notation (`reader`) refused. What reads
// whole in any notation the file may be in with digits past the cent is
// told as such, whichever notation the file has: "12,3456" in a file of
// "1,234.56" is no number in the file's notation, but the user's sees four
// decimals in it. What another of them reads as money is written in another
// notation than the amount that decided the file's (`deciding`, on
// `decidingLine`; none: 0).
Problem fileProblemOf(int line, const QString& text, const LocaleNumber::Reader& reader,
                      std::initializer_list<const LocaleNumber::Reader*> others, const QString& shown,
                      const QString& deciding, int decidingLine) {
    const QString& told = shown.isEmpty() ? text : shown;
    Written written;
    if (numberOf(text, reader, written, false)) {
        if (beyondCents(written, reader.locale()))
            return {line, pastCentsText(told)};
        return {line, amountText("The amount \"%1\" is out of range.").arg(told)};
    }
    bool money = false;
    for (const LocaleNumber::Reader* other : others) {
        if (!other || !numberOf(text, *other, written, false))
            continue;
        if (beyondCents(written, other->locale()))
            return {line, pastCentsText(told)};
        money = true;
    }
    if (money && decidingLine > 0)
        return {line, otherFormatText(told, deciding, decidingLine)};
    return {line, amountText("The amount \"%1\" cannot be read as a number.").arg(told)};
}

}  // namespace

bool readAmount(const QString& text, double& amount, const LocaleNumber::Reader& reader) {
    Written written;
    if (!numberOf(text, reader, written)) {
        amount = 0;
        return false;
    }
    // Kept as the cents it will show, by the rule typed amounts follow: on
    // the digits of the text, which 1.005 as a double lies just under.
    const double cents =
        LocaleNumber::toCents(written.digits, written.number, written.cWritten ? QLocale::c() : reader.locale());
    amount = written.negated ? 0.0 - cents : cents;
    return std::fabs(amount) <= kMaxAmount;
}

Problem amountProblem(int line, const QString& text) {
    return problemOf(line, text, LocaleNumber::Reader(UserLocale::get()));
}

namespace {

// A "," decimal point with "." groups.
QLocale commaLocale() { return QLocale(QLocale::German, QLocale::Germany); }

// Whether the comma notation may read the text: one without a "," has
// nothing but "." groups of three digits there. Most amounts of a file with
// a "." decimal ("12.50") are so told apart without the locale's reading.
bool commaMayRead(const QString& text) {
    if (text.contains(u','))
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'.')
            continue;
        qsizetype digits = 0;
        while (i + 1 + digits < text.size() && text[i + 1 + digits] >= u'0' && text[i + 1 + digits] <= u'9')
            ++digits;
        if (digits != 3)
            return false;
    }
    return true;
}

bool sameNotation(const QLocale& a, const QLocale& b) {
    return a.decimalPoint() == b.decimalPoint() && a.groupSeparator() == b.groupSeparator();
}

}  // namespace

Notation::Notation() : user_(UserLocale::get()), c_(QLocale::c()), comma_(commaLocale()) {
    present_ = (1u << kUser) | (1u << kC);
    admitted_ = present_;
    if (!sameNotation(user_.locale(), comma_.locale()))
        present_ |= 1u << kComma;
}

const LocaleNumber::Reader& Notation::readerAt(int which) const {
    return which == kC ? c_ : which == kComma ? comma_ : user_;
}

unsigned Notation::pointNotations() const {
    unsigned out = 0;
    for (int n = 0; n < kNotations; ++n)
        if ((present_ >> n & 1) && readerAt(n).locale().decimalPoint() == QLatin1String("."))
            out |= 1u << n;
    return out;
}

unsigned Notation::commaNotations() const {
    unsigned out = 0;
    for (int n = 0; n < kNotations; ++n)
        if ((present_ >> n & 1) && readerAt(n).locale().decimalPoint() == QLatin1String(","))
            out |= 1u << n;
    return out;
}

void Notation::see(const QString& text, int line) {
    unsigned readBy = 0;
    bool readByPoint = false;  // read whole, money or not, with a "." decimal
    Written written;
    for (int n = 0; n < kNotations; ++n) {
        if (!(present_ >> n & 1) || (n == kComma && !commaMayRead(text)))
            continue;
        const LocaleNumber::Reader& reader = readerAt(n);
        if (!numberOf(text, reader, written, false))
            continue;
        if (reader.locale().decimalPoint() == QLatin1String("."))
            readByPoint = true;
        if (!beyondCents(written, reader.locale()))
            readBy |= 1u << n;
    }
    // "12,50" or "1.000.000": the file writes the comma notation.
    if ((readBy >> kComma & 1) && !readByPoint)
        commaAdmitted_ = true;
    TwoWays two{line, text};
    if (twoWaysOf(text, two.asGroup, two.asDecimals)) {
        twoWaysReadBy_ |= 1u << readBy;
        if (twoWays_.size() < kTwoWaysShown)
            twoWays_.append(two);
        return;
    }
    if (readBy != 0 && deciding_[readBy].line == 0)
        deciding_[readBy] = {line, text};
}

bool Notation::decide(unsigned admitted, unsigned kind, Problem& problem) {
    refusedTwoWays_ = false;
    admitted_ = admitted;
    // The first amount read by each set of notations, in the order of the
    // file: each narrows the notations that read all of them.
    QVector<std::pair<unsigned, const Seen*>> deciding;
    for (unsigned set = 1; set < std::size(deciding_); ++set)
        if (deciding_[set].line > 0)
            deciding.append({set, &deciding_[set]});
    std::sort(deciding.begin(), deciding.end(),
              [](const auto& a, const auto& b) { return a.second->line < b.second->line; });
    unsigned candidates = admitted;
    const Seen* narrowedBy = nullptr;
    unsigned told = 0;  // the kinds of decimal point the amounts decide for
    const unsigned point = pointNotations(), comma = commaNotations();
    for (const auto& [set, seen] : deciding) {
        const unsigned kinds = (set & point ? 1u : 0u) | (set & comma ? 2u : 0u);
        if (kinds != 3)
            told |= kinds;
        const unsigned readable = set & admitted;
        if (readable == 0)
            continue;
        if ((candidates & readable) == 0) {
            problem = {seen->line, otherFormatText(seen->text, narrowedBy ? narrowedBy->text : QString(),
                                                   narrowedBy ? narrowedBy->line : 0)};
            return false;
        }
        if ((candidates & readable) != candidates)
            narrowedBy = seen;
        candidates &= readable;
    }
    decidedBy_ = narrowedBy ? *narrowedBy : Seen();
    if (kind == 0) {
        if (told == 0 && !twoWays_.isEmpty()) {
            refusedTwoWays_ = true;
            problem = {twoWays_.first().line, twoWaysText(twoWays_.first())};
            return false;
        }
        kind = told == 1 || told == 2 ? told : 0;
    }
    unsigned chosen = candidates;
    if (const unsigned ofKind = candidates & (kind == 1 ? point : kind == 2 ? comma : 0); ofKind != 0)
        chosen = ofKind;
    // Amounts that read two ways take the notation of their kind that reads
    // them ("2.500" among "12,50" under a " " grouping).
    for (unsigned set = 1; set < std::size(deciding_); ++set)
        if ((twoWaysReadBy_ >> set & 1) && (chosen & set) != 0)
            chosen &= set;
    chosen_ = kUser;
    while (chosen_ < kNotations - 1 && !(chosen >> chosen_ & 1))
        ++chosen_;
    return true;
}

bool Notation::settle(Problem& problem) {
    unsigned admitted = present_;
    if (!commaAdmitted_)
        admitted &= ~(1u << kComma);
    return decide(admitted, 0, problem);
}

bool Notation::settleAs(bool firstAsGroup, Problem& problem) {
    if (twoWays_.isEmpty())
        return settle(problem);
    const QString& first = twoWays_.first().text;
    // The separator of the first amount, "." or ",": a group or the point.
    const bool firstPoint = first.contains(u'.');
    const unsigned kind = firstPoint == firstAsGroup ? 2u : 1u;
    return decide(present_, kind, problem);
}

QString Notation::twoWaysText(const TwoWays& amount) {
    return amountText("The amount \"%1\" reads as %2 or %3, and no other amount of the file tells which is meant.")
        .arg(amount.text, shownAmount(amount.asGroup), shownAmount(amount.asDecimals));
}

bool Notation::readAmount(const QString& text, double& amount) const {
    // Never rounded: a reading past the cent is no amount in this notation.
    Written written;
    if (!centsOf(text, reader(), written)) {
        amount = 0;
        return false;
    }
    amount = signedNumber(written) + 0.0;
    return std::fabs(amount) <= kMaxAmount;
}

bool Notation::readAmount(const QString& text, int line, double& amount, Problem& problem) const {
    if (readAmount(text, amount))
        return true;
    problem = amountProblem(line, text);
    return false;
}

Problem Notation::amountProblem(int line, const QString& text, const QString& shown) const {
    const auto other = [this](int which) {
        return which != chosen_ && (admitted_ >> which & 1) ? &readerAt(which) : nullptr;
    };
    return fileProblemOf(line, text, reader(), {other(kUser), other(kC), other(kComma)}, shown, decidedBy_.text,
                         decidedBy_.line);
}

void FileAmounts::note(const QString& text, int line, qsizetype index) {
    notation_.see(text, line);
    noted_.append({text, line, index});
}

bool FileAmounts::read(Problem& problem, const std::function<void(qsizetype, double)>& store) {
    return notation_.settle(problem) && readNoted(problem, store);
}

bool FileAmounts::readAs(bool firstAsGroup, Problem& problem, const std::function<void(qsizetype, double)>& store) {
    return notation_.settleAs(firstAsGroup, problem) && readNoted(problem, store);
}

bool FileAmounts::readNoted(Problem& problem, const std::function<void(qsizetype, double)>& store) {
    for (const Noted& amount : noted_) {
        if (ReadingProgress::cancelAsked()) {
            problem = {0, QString(), true};
            return false;
        }
        double value = 0;
        if (!notation_.readAmount(amount.text, amount.line, value, problem))
            return false;
        if (store)
            store(amount.index, value);
    }
    return true;
}

std::optional<bool> askTwoWays(const Notation& notation) {
    const QVector<Notation::TwoWays>& amounts = notation.twoWays();
    if (amounts.isEmpty())
        return std::nullopt;
    // Each amount as it reads with the first read as a group, and as it
    // reads with the first read as decimals: one shared separator.
    const bool firstPoint = amounts.first().text.contains(u'.');
    QStringList asGroup, asDecimals;
    for (const Notation::TwoWays& amount : amounts) {
        const bool same = amount.text.contains(u'.') == firstPoint;
        asGroup << shownAmount(same ? amount.asGroup : amount.asDecimals);
        asDecimals << shownAmount(same ? amount.asDecimals : amount.asGroup);
    }
    const QString separator = QStringLiteral("; ");
    const QStringList buttons{asGroup.first(), asDecimals.first(), amountText("Cancel")};
    const int answer = Ui::service().ask(
        amountText("The amounts of the file can be read in two ways."),
        amountText("Nothing in the file tells which number format it is written in. Its first amounts read as %1, or as %2.")
            .arg(asGroup.join(separator), asDecimals.join(separator)),
        buttons, 2, 2);
    if (answer != 0 && answer != 1)
        return std::nullopt;
    return answer == 0;
}

}  // namespace ImportText
