#pragma once

#include "data/ModYearSplit.h"

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

// The rows of the main window's fiscal-year pop-up and what choosing one
// does.
namespace YearPopup {

inline constexpr qint64 kHelpTag = -10;                       // "What is this?"
inline constexpr qint64 kRefreshTag = -11;                    // "Refresh Year List"
inline constexpr qint64 kAllTimeTag = ModYearSplit::AllTime;  // "All Time"

struct Row {
    QString text;  // "-" for a separator
    std::optional<qint64> tag;
    bool isSeparator() const { return text == QLatin1String("-"); }
};

struct Rows {
    QList<Row> rows;
    int chosen = -1;
};

// The rows for these fiscal years (ascending) with the chosen one; a
// selected year that no longer exists becomes ModYearSplit::AllYears (none
// chosen), and with no year chosen "All Time" is shown chosen.
Rows build(const QVector<qint64>& years, qint64& currentSelectedFiscalYear);

// The text of a menu item for a row: looked up, every "&" doubled.
QString menuText(const QString& rowText);

enum class Change { Nothing, OpenHelpArticle, ProcessYears, SelectYear };
// What a change of the pop-up's selection does.
Change decide(bool listIsLoading, const std::optional<qint64>& selectedTag);

enum class Reload { None, Register, Search };
// What a newly selected year reloads: the register on page 0, the search on
// page 1, nothing on the other pages.
Reload reloadFor(int page);

// The support article about the year menu.
QString helpArticleUrl();

}  // namespace YearPopup
