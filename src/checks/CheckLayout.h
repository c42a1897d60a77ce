#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The stored layout of a preprinted check: "<i>Name-x,y,width<i>" entries
// numbered from 0. The text comes from the company file, so every reader
// here takes it as it finds it: a missing hyphen or comma reads as 0 and
// numbers are read and written with a point whatever the user's locale.
namespace CheckLayout {

// Coordinates are held in this range before they become whole units.
constexpr double kMaxCoordinate = 32767;

// The entries in order, untagged, read until the first tag that is missing.
QStringList parse(const QString& layoutText);
// The entries numbered afresh from 0, so removed ones leave no gap.
QString save(const QStringList& entries);

// A number at the start of the text ("12abc" is 12); 0 when none.
double readNumber(const QString& text);
// A width with at most seven significant digits and a point.
QString widthText(double width);

// The three numbers of an entry; a part that is missing reads as 0.
struct Numbers {
    double x = 0;
    double y = 0;
    double width = 0;
    QString widthText;  // the third part as stored
};
QString entryName(const QString& entry);
Numbers entryNumbers(const QString& entry);
// A coordinate kept within 0 and kMaxCoordinate, then truncated.
int wholeUnits(double coordinate);

// The width of a field name as the editor measures it when the field is
// added: size 12 in the default font on a small scratch picture.
double measureName(const QString& name);
// "name-50,50,width" for a new field.
QString newEntry(const QString& name);

// How far a field's hit box reaches above and below its baseline.
constexpr int kReachAbove = 12;
constexpr int kReachBelow = 4;

// Whether the page point lies inside the entry's hit box: strictly right of
// x and left of x + width, strictly between kReachAbove above and
// kReachBelow below the baseline.
bool hits(const QString& entry, double px, double py);
// The first entry from `from` on whose hit box holds the point, or -1.
int hitIndex(const QStringList& entries, double px, double py, int from = 0);
// The entry moved to (x, y), its width text kept as stored. Neither
// coordinate goes below 0: the grammar has no room for a minus sign.
QString movedEntry(const QString& entry, int x, int y);
// The check a preprinted layout prints.
struct CheckValues {
    double AmountIn = 0;
    QDateTime DateIn;
    QString Memo;
    qint64 CheckNumber = 0;
    QString Payee;
    QString PayeeAddress;
    QString AddressIn;
};
// The values of the sample check the editor shows (and that prints when no
// check is given); AddressIn is left for the caller.
CheckValues sampleValues();

// The names offered in the editor's field menu, in menu order.
QStringList fieldNames();
// What a recognised field prints; nothing for a name the program does not
// know.
std::optional<QString> printedText(const QString& name, const CheckValues& check);
// The text each field shows: its printed value (printing) or its name
// (editing). Unknown names get no entry and show themselves.
QHash<QString, QString> itemDatas(const QStringList& entries, bool printing, const CheckValues& check);
// The text drawn for an entry.
QString shownText(const QString& entry, const QHash<QString, QString>& datas);

// The text a field keeps room for on the page whatever check it prints, so
// that the editor shows the box a printed value lands in: the widest value
// the program prints there (the amount, the amount in words in two lines,
// the date, the check number), and for the free texts (payee, memo,
// addresses), which have no widest value, what the sample check prints
// there. Nothing for a name the program does not know.
std::optional<QString> reservedText(const QString& name, const CheckValues& sample);
// Each field's reserved text, by name, for the sample check.
QHash<QString, QString> reservedTexts(const QStringList& entries, const CheckValues& sample);

// A scroll bar's range in steps of 10 units for a canvas side and a page
// side, and the remembered value kept within it.
struct ScrollRange {
    int minimum = 1;
    int maximum = 1;
    int value = 1;
};
ScrollRange scrollRange(int canvasSize, int pageSize, int rememberedValue);

// Turns wheel movement into steps of 10 units: one notch (120) is one step
// and pixel movement adds up until it makes a whole step. Positive is down
// or right.
class WheelSteps {
public:
    int add(int angleDelta, int pixelDelta);

private:
    int angle_ = 0;
    int pixels_ = 0;
};

}  // namespace CheckLayout
