#include "data/ModPrefs.h"

#include "base/OpenCompany.h"
#include "data/AccountType.h"
#include "data/ModYearSplit.h"
#include "format/ModDataDoers.h"
#include "format/VariantKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>

namespace ModPrefs {
qint64 ArrowKeyFunction = 0;
qint64 DisplayOrder = 0;
bool ConfirmSavingChanges = false;
bool ShowErrorWarnings = false;
bool ShowAccountIcons = false;
bool BackupDoLimit = false;
bool WasFullScreen = false;
bool IncludeSubAccountTotalsinTicker = false;
qint64 BackupInterval = 0;
qint64 BackupLimitAmount = 0;
qint64 BackupLimitMode = 0;
QString BackupFolderLocation;
QString BackupLastBackupDate;
QString PrefsTallymoorVersion;
qint64 AccountFilterMode = 0;
bool ToolBarHidden = false;
bool AutoCheckForUpdates = false;
QString ToolBarSetup;
QString MainWinLocation;
QString PayPalImportSettings;
QString LastLoadedFilePath;
QString TransWindowLocation;
QString RecurWindowLocation;
QString PeopleWindowLocation;
qint64 ColorMode = 0;
qint64 SplitTabEndofLineBehavior = 0;

QVector<QColor> AccountColors;
QVector<QColor> OtherColors(OtherColorCount, QColor(0, 0, 0));
}  // namespace ModPrefs

namespace ModPrefs {
namespace {

QString g_folder;  // empty: the user's configuration folder

const QColor kBlack(0, 0, 0);

// One row of the preference table: where the value lives and what a missing
// tag gives. Fixed lines have no value.
using Value = std::variant<qint64*, bool*, QString*>;
struct Row {
    QString tag;
    std::optional<Value> value;  // empty for a fixed line
    QVariant fallback;           // the default, or the fixed line's text
};

QString tagOf(const char* name) {
    return QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
}

const QString kVersionTag = QStringLiteral("<ModPrefs.PrefsTallymoorVersion>");
const QString kColorsUpdatedTag = QStringLiteral("<ModPrefs.UpdatedColorsForVersion4>");

// The file's lines in the order they are written.
const QVector<Row>& rows() {
    static const QVector<Row> table = {
        {tagOf("PrefsVersion"), std::nullopt, QStringLiteral("2.0")},
        {tagOf("ModPrefs.ArrowKeyFunction"), &ArrowKeyFunction, qint64(0)},
        {tagOf("ModPrefs.DisplayOrder"), &DisplayOrder, qint64(0)},
        {tagOf("ModPrefs.ConfirmSavingChanges"), &ConfirmSavingChanges, true},
        {tagOf("ModPrefs.ShowErrorWarnings"), &ShowErrorWarnings, true},
        {tagOf("ModPrefs.ShowAccountIcons"), &ShowAccountIcons, true},
        {tagOf("ModPrefs.BackupDoLimit"), &BackupDoLimit, true},
        {tagOf("ModPrefs.WasFullScreen"), &WasFullScreen, false},
        {tagOf("ModPrefs.IncludeSubAccountTotalsinTicker"), &IncludeSubAccountTotalsinTicker, true},
        {tagOf("ModPrefs.BackupInterval"), &BackupInterval, qint64(0)},
        {tagOf("ModPrefs.BackupLimitAmount"), &BackupLimitAmount, qint64(100)},
        {tagOf("ModPrefs.BackupLimitMode"), &BackupLimitMode, qint64(0)},
        {tagOf("ModPrefs.BackupFolderLocation"), &BackupFolderLocation, QString()},
        {tagOf("ModPrefs.BackupLastBackupDate"), &BackupLastBackupDate, QString()},
        {kColorsUpdatedTag, std::nullopt, QStringLiteral("true")},
        {tagOf("ModYearSplit.CurrentSelectedFiscalYear"), &ModYearSplit::CurrentSelectedFiscalYear,
         ModYearSplit::AllYears},
        {kVersionTag, &PrefsTallymoorVersion, QString()},
        {tagOf("ModPrefs.AccountFilterMode"), &AccountFilterMode, qint64(0)},
        {tagOf("ModPrefs.ToolBarHidden"), &ToolBarHidden, false},
        {tagOf("ModPrefs.AutoCheckForUpdates"), &AutoCheckForUpdates, true},
        {tagOf("ModPrefs.ToolBarSetup"), &ToolBarSetup, QStringLiteral("01-001/999/006/002/004/998/007/008/009/010")},
        // A first run's window is wide enough for the register's Payee and
        // Account columns to show a name beside the fixed columns, which take
        // the widest figures whole.
        {tagOf("ModPrefs.MainWinLocation"), &MainWinLocation, QStringLiteral("200,100,1060,600")},
        {tagOf("ModPrefs.PayPalImportSettings"), &PayPalImportSettings, QStringLiteral("-1/-1/-1---")},
        {tagOf("ModPrefs.LastLoadedFilePath"), &LastLoadedFilePath, QStringLiteral("-1")},
        {tagOf("ModPrefs.TransWindowLocation"), &TransWindowLocation, QString()},
        {tagOf("ModPrefs.RecurWindowLocation"), &RecurWindowLocation, QString()},
        {tagOf("ModPrefs.PeopleWindowLocation"), &PeopleWindowLocation, QString()},
        {tagOf("ModPrefs.ColorMode"), &ColorMode, qint64(0)},
        {tagOf("ModPrefs.SplitTabEndofLineBehavior"), &SplitTabEndofLineBehavior, qint64(0)},
    };
    return table;
}

// A whole number as the file holds it: the leading decimal number of the
// text, truncated toward zero and read the same in every locale; text that
// does not start with a number gives 0. Values beyond the 64-bit range are
// held at its ends.
qint64 parseWhole(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)"));
    const auto m = number.match(text);
    const QString digits = m.captured(2);
    if (digits.isEmpty()) return 0;  // also ".5" and "-.5", which truncate to 0
    const bool negative = m.captured(1) == QLatin1String("-");
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok);
    constexpr qulonglong kMax = static_cast<qulonglong>(std::numeric_limits<qint64>::max());
    if (negative) {
        if (!ok || magnitude > kMax) return std::numeric_limits<qint64>::min();
        return -static_cast<qint64>(magnitude);
    }
    if (!ok || magnitude > kMax) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(magnitude);
}

// The text between the first two occurrences of the tag, if it occurs twice.
std::optional<QString> between(const QString& content, const QString& tag) {
    const qsizetype first = content.indexOf(tag);
    if (first < 0) return std::nullopt;
    const qsizetype start = first + tag.size();
    const qsizetype second = content.indexOf(tag, start);
    if (second < 0) return std::nullopt;
    return content.mid(start, second - start);
}

// "r,g,b": each field truncated like a whole number and held within 0..255;
// a missing field is 0.
QColor colorFromText(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(','));
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < fields.size(); ++i)
        parts[i] = static_cast<int>(std::clamp<qint64>(parseWhole(fields.at(i)), 0, 255));
    return QColor(parts[0], parts[1], parts[2]);
}

QString colorText(const QColor& color) {
    const QRgb rgb = color.rgb();
    return QStringLiteral("%1,%2,%3").arg((rgb >> 16) & 0xff).arg((rgb >> 8) & 0xff).arg(rgb & 0xff);
}

// Reads entries 0, 1, 2 … for as long as their tag is present; an entry past
// the end of the array is passed over, and the first missing tag ends it.
// One pass finds the first two occurrences of every numbered tag, so a file
// with many entries reads in linear time.
void readColors(const QString& content, const QString& prefix, QVector<QColor>& colors) {
    struct Places {
        qsizetype valueStart = -1;  // just after the first occurrence
        qsizetype valueEnd = -1;    // where the second occurrence starts
    };
    QHash<qint64, Places> places;
    for (qsizetype at = content.indexOf(prefix); at >= 0; at = content.indexOf(prefix, at + 1)) {
        const qsizetype digitsStart = at + prefix.size();
        qsizetype end = digitsStart;
        while (end < content.size() && content.at(end).isDigit() && content.at(end).unicode() < 128) ++end;
        const qsizetype digits = end - digitsStart;
        // The tag of entry n is written with QString::number(n): no leading
        // zero, and far fewer digits than would overflow.
        if (digits == 0 || digits > 15 || end >= content.size() || content.at(end) != QLatin1Char('>')) continue;
        if (digits > 1 && content.at(digitsStart) == QLatin1Char('0')) continue;
        const qint64 number = QStringView(content).mid(digitsStart, digits).toLongLong();
        Places& place = places[number];
        if (place.valueStart < 0)
            place.valueStart = end + 1;
        else if (place.valueEnd < 0 && at >= place.valueStart)
            place.valueEnd = at;
    }
    for (qint64 i = 0;; ++i) {
        const auto found = places.constFind(i);
        if (found == places.constEnd()) return;
        if (i >= colors.size()) continue;
        const Places& place = found.value();
        colors[i] = colorFromText(place.valueEnd < 0 ? QString()
                                                     : content.mid(place.valueStart, place.valueEnd - place.valueStart));
    }
}

// An array entry as a plain RGB colour; black outside the array.
QColor entry(const QVector<QColor>& colors, qint64 index) {
    if (index < 0 || index >= colors.size()) return kBlack;
    const QRgb rgb = colors.at(index).rgb();
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

int nameIndex(const QString& name) {
    const QStringList names = ColorNames();
    for (int i = 0; i < names.size(); ++i)
        if (name.compare(names.at(i), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ensureOtherColors() {
    if (OtherColors.size() < OtherColorCount) OtherColors.resize(OtherColorCount, kBlack);
}

}  // namespace

QStringList ColorNames() {
    return {QStringLiteral("split"),          QStringLiteral("payment"),         QStringLiteral("deposit"),
            QStringLiteral("transfer"),       QStringLiteral("currentdateline"), QStringLiteral("positivebalance"),
            QStringLiteral("negativebalance")};
}

QColor DefaultOtherColor(int index) {
    switch (index) {
        case Split:
            return QColor(42, 42, 42);
        case Payment:
            return QColor(195, 0, 0);
        case Deposit:
            return QColor(12, 147, 20);
        case Transfer:
            return QColor(0, 1, 205);
        case CurrentDateLine:
            return QColor(0, 6, 126);
        case PositiveBalance:
            return QColor(85, 85, 85);
        case NegativeBalance:
            return QColor(178, 0, 25);
        default:
            return kBlack;
    }
}

QColor GetColor(qint64 accountType) {
    return entry(AccountColors, accountType);
}

QColor GetColor(const QString& name) {
    const int index = nameIndex(name);
    return index < 0 ? kBlack : entry(OtherColors, index);
}

// Unsigned values past the 64-bit signed range turn negative here, which is
// outside the array and so gives black like any other bad index.
QColor GetColor(const QVariant& key) {
    if (VariantKinds::isWholeNumber(key)) return GetColor(key.toLongLong());
    if (key.typeId() == QMetaType::QString) return GetColor(key.toString());
    return kBlack;
}

void SaveColor(qint64 accountType, const QColor& color) {
    if (accountType >= 0 && accountType < AccountColors.size()) AccountColors[accountType] = color;
}

void SaveColor(const QString& name, const QColor& color) {
    const int index = nameIndex(name);
    if (index >= 0 && index < OtherColors.size()) OtherColors[index] = color;
}

void SaveColor(const QVariant& key, const QColor& color) {
    if (VariantKinds::isWholeNumber(key))
        SaveColor(key.toLongLong(), color);
    else if (key.typeId() == QMetaType::QString)
        SaveColor(key.toString(), color);
}

void LoadDefaultOtherColors() {
    ensureOtherColors();
    for (int i = Split; i <= NegativeBalance; ++i) OtherColors[i] = DefaultOtherColor(i);
}

QColor BalanceColor(double balance) {
    return GetColor(balance < 0 ? QStringLiteral("negativebalance") : QStringLiteral("positivebalance"));
}

bool DrawsCurrentDateLine(const QColor& color) {
    const QRgb rgb = color.rgb();
    return !(qRed(rgb) == 255 && qGreen(rgb) == 255 && qBlue(rgb) == 255);
}

ColorSet CurrentColors() {
    return ColorSet{ColorMode, AccountColors, OtherColors};
}

QColor RowColor(const ColorSet& colors, const RowFacts& row) {
    switch (colors.colorMode) {
        case 2:
            if (row.isSplit) return entry(colors.otherColors, Split);
            return entry(colors.accountColors, row.otherAccountType);
        case 3: {
            using AccountTypes::isIncomeOrExpense;
            if (!row.isSplit && !isIncomeOrExpense(row.registerAccountType) && !isIncomeOrExpense(row.otherAccountType))
                return entry(colors.otherColors, Transfer);
            bool payment = row.inOutflowColumn;
            // In a receivable or payable register money owed moves the other
            // way, so the outflow column holds what is paid in.
            if (AccountTypes::isReceivableOrPayable(row.registerAccountType)) payment = !payment;
            return entry(colors.otherColors, payment ? Payment : Deposit);
        }
        default:
            return kBlack;
    }
}

// ---- the preferences file ---------------------------------------------------

QString ShortVersion() {
    return QCoreApplication::applicationVersion();
}

QByteArray PreferencesText() {
    QString text;
    const auto line = [&text](const QString& tag, const QString& value) {
        text += tag + value + tag + QLatin1Char('\n');
    };
    for (const Row& row : rows()) {
        if (!row.value) {
            line(row.tag, row.fallback.toString());
        } else if (row.tag == kVersionTag) {
            line(row.tag, ShortVersion());
        } else {
            std::visit(
                [&](auto* value) {
                    using T = std::remove_pointer_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, bool>)
                        line(row.tag, ModDataDoers::BooleanToString(*value));
                    else if constexpr (std::is_same_v<T, qint64>)
                        line(row.tag, QString::number(*value));
                    else
                        line(row.tag, *value);
                },
                *row.value);
        }
    }
    for (qsizetype i = 0; i < AccountColors.size(); ++i) {
        const QString tag = QStringLiteral("<AccountColors-%1>").arg(i);
        line(tag, colorText(AccountColors.at(i)));
    }
    for (qsizetype i = 0; i < OtherColors.size(); ++i) {
        const QString tag = QStringLiteral("<OtherColors-%1>").arg(i);
        line(tag, colorText(OtherColors.at(i)));
    }
    text += QLatin1Char('\n');
    return text.toUtf8();
}

void ApplyPreferencesText(const QString& content) {
    for (const Row& row : rows()) {
        if (!row.value) continue;
        const std::optional<QString> found = between(content, row.tag);
        std::visit(
            [&](auto* value) {
                using T = std::remove_pointer_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    *value = found ? ModDataDoers::StringToBoolean(*found) : row.fallback.toBool();
                else if constexpr (std::is_same_v<T, qint64>)
                    *value = found ? parseWhole(*found) : row.fallback.toLongLong();
                else
                    *value = found ? *found : row.fallback.toString();
            },
            *row.value);
    }

    readColors(content, QStringLiteral("<AccountColors-"), AccountColors);

    ensureOtherColors();
    if (!content.contains(QLatin1String("<OtherColors-"))) LoadDefaultOtherColors();
    readColors(content, QStringLiteral("<OtherColors-"), OtherColors);

    // Files from before the version-4 colours carry the old balance grey.
    const QString updated = between(content, kColorsUpdatedTag).value_or(QString());
    if (!ModDataDoers::StringToBoolean(updated)) OtherColors[PositiveBalance] = QColor(85, 85, 85);
}

QString PreferencesFolder() {
    if (!g_folder.isEmpty()) return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void setPreferencesFolder(const QString& folder) {
    g_folder = folder;
}

QString PreferencesFilePath() {
    return QDir(PreferencesFolder()).filePath(QString::fromLatin1(PreferencesFileName));
}

void LoadPreferences() {
    QString content;
    QFile file(PreferencesFilePath());
    // A file that exists but cannot be read counts as no file: start-up must
    // go on with the defaults. So does a company saved under its name, which
    // only its connection may read.
    if (file.exists() && !OpenCompany::instance().isCompanyFile(file.fileName()) && file.open(QIODevice::ReadOnly))
        content = QString::fromUtf8(file.readAll());
    ApplyPreferencesText(content);
}

void SavePreferences() {
    const QByteArray text = PreferencesText();
    const QString folder = PreferencesFolder();
    // The configuration folder may not exist yet on a first run.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    // Never over a company saved under its name.
    if (OpenCompany::instance().isCompanyFile(PreferencesFilePath())) return;
    // Written beside the old file and renamed over it, so a failed write
    // leaves the previous preferences in place.
    QSaveFile file(PreferencesFilePath());
    if (!file.open(QIODevice::WriteOnly)) return;
    // Flushed by hand: a buffered write that fails only while committing
    // would otherwise still be renamed into place, cut short.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return;  // the uncommitted file is discarded on destruction
    }
    file.commit();
}

void resetForTests() {
    ArrowKeyFunction = 0;
    DisplayOrder = 0;
    ConfirmSavingChanges = false;
    ShowErrorWarnings = false;
    ShowAccountIcons = false;
    BackupDoLimit = false;
    WasFullScreen = false;
    IncludeSubAccountTotalsinTicker = false;
    BackupInterval = 0;
    BackupLimitAmount = 0;
    BackupLimitMode = 0;
    BackupFolderLocation.clear();
    BackupLastBackupDate.clear();
    PrefsTallymoorVersion.clear();
    AccountFilterMode = 0;
    ToolBarHidden = false;
    AutoCheckForUpdates = false;
    ToolBarSetup.clear();
    MainWinLocation.clear();
    PayPalImportSettings.clear();
    LastLoadedFilePath.clear();
    TransWindowLocation.clear();
    RecurWindowLocation.clear();
    PeopleWindowLocation.clear();
    ColorMode = 0;
    SplitTabEndofLineBehavior = 0;
    AccountColors.clear();
    OtherColors = QVector<QColor>(OtherColorCount, kBlack);
    ModYearSplit::CurrentSelectedFiscalYear = ModYearSplit::AllYears;
    g_folder.clear();
}

}  // namespace ModPrefs
