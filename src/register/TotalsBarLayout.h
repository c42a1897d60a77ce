#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Geometry of the totals bar under the register and the stored form of an
// account's chosen totals kinds (the Dorivori.TotalsFields column).
namespace TotalsBarLayout {

inline constexpr int kFieldWidth = 150;
inline constexpr int kMinShownWidth = 80;  // a field shows once this much of it fits
inline constexpr int kKindCount = 21;      // kinds 0..20
inline constexpr int kMaxFields = 100;     // positions 0..100 hold kinds
inline constexpr int kPositions = kMaxFields + 1;

// Where a field's two lines are drawn, from the field's left and the bar's
// top: the kind's name small above, its total below, sizes in pixels.
inline constexpr int kTextLeft = 4;
inline constexpr int kNamePixels = 9;
inline constexpr int kNameBaseline = 10;
inline constexpr int kTotalPixels = 11;
inline constexpr int kTotalBaseline = 21;

// The 21 kind names, indexed by kind code.
const QStringList& kindNames();

// How many fields a bar of this width shows, at most kMaxFields.
int fieldsVisible(int width);

// The x positions of the separators drawn between shown fields.
QVector<int> separators(int width);

// The field a press at x opens, shown or not, at most kMaxFields.
int fieldAt(int x);

// kKindCount entries written with a point and two decimals whatever the
// locale: "0.00,2.00,...,". Positions past kKindCount are never stored.
QString encode(const QVector<int>& kinds);

// kPositions kinds read from a stored value: fractions dropped toward zero,
// missing, unreadable or out-of-range entries read as 0.
QVector<int> decode(const QVariant& stored);

}  // namespace TotalsBarLayout
