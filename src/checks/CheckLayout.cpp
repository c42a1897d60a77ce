/*
 * Parses, edits and measures the text layout of a preprinted check, and supplies the text each
 * field shows. The layout text becomes a list of entries through parse, the entries are hit-tested
 * and moved as strings, and save numbers them again. For drawing, itemDatas maps names to texts
 * and shownText picks one for an entry, while reservedTexts gives the widest text each field has
 * to make room for. Field names are matched in their localized form. The last functions do the
 * arithmetic for scroll bars and wheel movement.
 */
#include "checks/CheckLayout.h"

#include "base/Clock.h"
#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "format/AmountsInWords.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <cmath>

namespace CheckLayout {

namespace {
QString tag(int i) { return QLatin1Char('<') + QString::number(i) + QLatin1Char('>'); }

// The text between the first and second hyphen, where the numbers are.
QStringList numberParts(const QString& entry) {
    // "Memo-50,60,80" gives 50, 60 and 80. Without a hyphen the list is empty and entryNumbers
    // leaves its zeros. A minus sign would count as the second hyphen and cut the numbers short,
    // which is why coordinates are never written below 0.
    const qsizetype first = entry.indexOf(QLatin1Char('-'));
    if (first < 0)
        return {};
    const qsizetype second = entry.indexOf(QLatin1Char('-'), first + 1);
    const QString numbers = second < 0 ? entry.mid(first + 1) : entry.mid(first + 1, second - first - 1);
    return numbers.split(QLatin1Char(','));
}
}  // namespace

QStringList parse(const QString& layoutText) {
    QStringList entries;
    for (int i = 0;; ++i) {
        const QString t = tag(i);
        // Each search starts again at the beginning of the text, so the entries come out in number
        // order even if they are stored in another order.
        const qsizetype first = layoutText.indexOf(t);
        if (first < 0)
            break;
        const qsizetype start = first + t.size();
        const qsizetype second = layoutText.indexOf(t, start);
        // An entry whose closing tag is missing takes all the rest of the text.
        entries << (second < 0 ? layoutText.mid(start) : layoutText.mid(start, second - start));
    }
    return entries;
}

QString save(const QStringList& entries) {
    QString text;
    for (int i = 0; i < entries.size(); ++i)
        text += tag(i) + entries.at(i) + tag(i);
    return text;
}

double readNumber(const QString& text) {
    static const QRegularExpression leading(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);  // QString reads the C locale
    // A number too large for a double, such as 1e999, counts as 0, so callers get finite values
    // only.
    return ok && std::isfinite(value) ? value : 0;
}

QString widthText(double width) { return QString::number(width, 'g', 7); }

QString entryName(const QString& entry) { return entry.section(QLatin1Char('-'), 0, 0); }

Numbers entryNumbers(const QString& entry) {
    const QStringList parts = numberParts(entry);
    Numbers n;
    if (parts.size() > 0)
        n.x = readNumber(parts.at(0));
    if (parts.size() > 1)
        n.y = readNumber(parts.at(1));
    if (parts.size() > 2) {
        n.width = readNumber(parts.at(2));
        // The raw text is kept beside the number so that movedEntry can write the width back
        // without rounding it.
        n.widthText = parts.at(2);
    }
    return n;
}

int wholeUnits(double coordinate) {
    // The clamp must come before the cast, as converting a double outside the range of int is
    // undefined. -3.7 becomes 0, 50.9 becomes 50 and 40000 becomes 32767.
    return static_cast<int>(std::clamp(coordinate, 0.0, kMaxCoordinate));
}

double measureName(const QString& name) {
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    return QFontMetricsF(LayoutFont::font(12), &scratch).horizontalAdvance(name);
}

QString newEntry(const QString& name) {
    return name + QStringLiteral("-50,50,") + widthText(measureName(name));
}

bool hits(const QString& entry, double px, double py) {
    const Numbers n = entryNumbers(entry);
    // For "Memo-50,60,80" a point hits when x is between 50 and 130 and y between 48 and 64, with
    // the limits themselves outside. An entry of width 0 can never be hit.
    return n.x < px && px < n.x + n.width && n.y - kReachAbove < py && py < n.y + kReachBelow;
}

int hitIndex(const QStringList& entries, double px, double py, int from) {
    // Passing the last hit plus one as from finds the next field under the same point where boxes
    // overlap. A negative from starts at 0.
    for (int i = std::max(from, 0); i < entries.size(); ++i)
        if (hits(entries.at(i), px, py))
            return i;
    return -1;
}

QString movedEntry(const QString& entry, int x, int y) {
    const Numbers n = entryNumbers(entry);
    // Moving "Memo-50,60,80" to (-5, 70) gives "Memo-0,70,80". Anything after a second hyphen is
    // dropped.
    return entryName(entry) + QLatin1Char('-') + QString::number(wholeUnits(x)) + QLatin1Char(',') +
           QString::number(wholeUnits(y)) + QLatin1Char(',') + n.widthText;
}

CheckValues sampleValues() {
    CheckValues v;
    v.AmountIn = 1234.56;
    v.DateIn = Clock::now();
    v.Memo = QStringLiteral("sample memo");
    v.CheckNumber = 1000;
    v.Payee = QStringLiteral("John Doe");
    v.PayeeAddress = QStringLiteral("987 Sample Lane\nCity, ST 65432");
    return v;
}

QStringList fieldNames() {
    // These are the keys for localization; printedText compares an entry's name with their
    // localized form.
    return {QStringLiteral("Payee"),         QStringLiteral("Amount"), QStringLiteral("Amount Text"),
            QStringLiteral("My Address"),    QStringLiteral("Payee Address"), QStringLiteral("Date"),
            QStringLiteral("Memo"),          QStringLiteral("Check Number")};
}

std::optional<QString> printedText(const QString& name, const CheckValues& check) {
    const auto is = [&name](const char* field) {
        // The comparison ignores case but depends on the current language, so a name stored in
        // another language may count as unknown.
        return name.compare(localizations::getlocalstring(QString::fromLatin1(field)), Qt::CaseInsensitive) == 0;
    };
    if (is("Payee"))
        return check.Payee;
    if (is("Amount"))
        return Formatters::formatmoney(ModDataDoers::cstb(check.AmountIn, false), false, false, QString());
    if (is("Amount Text"))
        return ModDataDoers::getwordsforNumber(check.AmountIn, nullptr, 0);
    // "Address" is accepted as a second name for this field, though fieldNames does not offer it.
    if (is("My Address") || is("Address"))
        return check.AddressIn;
    if (is("Payee Address"))
        return check.PayeeAddress;
    if (is("Date"))
        return DateHelper::shortDateText(check.DateIn.date());
    if (is("Memo"))
        return check.Memo;
    if (is("Check Number"))
        return QString::number(check.CheckNumber);
    // This differs from an empty text: a known field without a value shows nothing, while an
    // unknown one shows its own name through shownText.
    return std::nullopt;
}

QHash<QString, QString> itemDatas(const QStringList& entries, bool printing, const CheckValues& check) {
    QHash<QString, QString> datas;
    // Entries with the same name share one key, which does no harm as the text depends on the name
    // alone.
    for (const QString& entry : entries) {
        const QString name = entryName(entry);
        if (!printing) {
            datas.insert(name, name);
            continue;
        }
        if (const std::optional<QString> text = printedText(name, check))
            datas.insert(name, *text);
    }
    return datas;
}

QString shownText(const QString& entry, const QHash<QString, QString>& datas) {
    const QString name = entryName(entry);
    return datas.value(name, name);
}

namespace {
// The amount in words at its widest: the widest words of three digits in
// every group and the widest cents, measured as printed. Wider than many
// pages on one line, it is kept as two lines of about equal width.
QString widestAmountInWords() {
    static QHash<QString, QString> made;  // by the words' own language
    // The words for a fixed amount serve as the cache key, so a change of language leads to a new
    // measurement, while the long loops below run once per language.
    const QString language = ModDataDoers::getwordsforNumber(1001001001.01);
    if (const auto found = made.constFind(language); found != made.cend())
        return *found;
    QFont font = LayoutFont::font(12);
    // Hinting would round glyph widths to the screen's pixels and could change which words come
    // out widest.
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    int group = 1;
    double groupWidth = 0;
    for (int v = 1; v <= 999; ++v) {
        const double width = metrics.horizontalAdvance(ModDataDoers::getwordsforNumber(v));
        if (width > groupWidth) {
            groupWidth = width;
            group = v;
        }
    }
    int cents = 0;
    double centsWidth = 0;
    for (int c = 0; c <= 99; ++c) {
        const double width = metrics.horizontalAdvance(QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')));
        if (width > centsWidth) {
            centsWidth = width;
            cents = c;
        }
    }
    // Multiplying by 1001001001 repeats the group in billions, millions, thousands and units: 373
    // gives 373373373373.
    const double amount = group * 1001001001.0 + cents / 100.0;
    const QStringList words = ModDataDoers::getwordsforNumber(amount).split(QLatin1Char(' '));
    QString best;
    double bestWidth = -1;
    // Each space is tried as the break, and the one whose wider line is narrowest wins; on a tie
    // the earliest stays.
    for (qsizetype at = 1; at < words.size(); ++at) {
        const QString first = words.mid(0, at).join(QLatin1Char(' '));
        const QString second = words.mid(at).join(QLatin1Char(' '));
        const double width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (bestWidth < 0 || width < bestWidth) {
            bestWidth = width;
            best = first + QLatin1Char('\n') + second;
        }
    }
    made.insert(language, best);
    return best;
}
}  // namespace

std::optional<QString> reservedText(const QString& name, const CheckValues& sample) {
    const auto is = [&name](const char* field) {
        return name.compare(localizations::getlocalstring(QString::fromLatin1(field)), Qt::CaseInsensitive) == 0;
    };
    // Only the value is swapped, and printedText formats it below, so the reserved text has the
    // same form as a printed one. Payee, memo and addresses keep the sample's values.
    CheckValues widest = sample;
    if (is("Amount"))
        widest.AmountIn = ModDataDoers::kLargestAmountInWords;
    else if (is("Amount Text"))
        return widestAmountInWords();
    else if (is("Date"))
        widest.DateIn = QDateTime(QDate(2088, 12, 28), QTime(0, 0));
    else if (is("Check Number"))
        widest.CheckNumber = std::numeric_limits<qint64>::min();
    return printedText(name, widest);
}

QHash<QString, QString> reservedTexts(const QStringList& entries, const CheckValues& sample) {
    QHash<QString, QString> reserved;
    for (const QString& entry : entries) {
        const QString name = entryName(entry);
        if (reserved.contains(name))
            continue;
        if (const std::optional<QString> text = reservedText(name, sample))
            reserved.insert(name, *text);
    }
    return reserved;
}

ScrollRange scrollRange(int canvasSize, int pageSize, int rememberedValue) {
    ScrollRange range;
    // A canvas of 300 on a page of 1100 gives 30 to 110, and a remembered 5 becomes 30. If the
    // page fits, the range stays 1 to 1. The test also keeps minimum from exceeding maximum, which
    // clamp requires.
    if (canvasSize < pageSize) {
        range.minimum = canvasSize / 10;
        range.maximum = pageSize / 10;
    }
    range.value = std::clamp(rememberedValue, range.minimum, range.maximum);
    return range;
}

int WheelSteps::add(int angleDelta, int pixelDelta) {
    // Pixel movement takes precedence and the angle of that event is then ignored, so one movement
    // is not counted twice.
    if (pixelDelta != 0) {
        pixels_ += pixelDelta;
        const int steps = pixels_ / 10;
        // The remainder waits for the next event: 7 and 7 make one step with 4 left over. Division
        // truncates toward zero, so -25 gives -2 steps and keeps -5.
        pixels_ -= steps * 10;
        return steps;
    }
    angle_ += angleDelta;
    const int steps = angle_ / 120;
    angle_ -= steps * 120;
    return steps;
}

}  // namespace CheckLayout
