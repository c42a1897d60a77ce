/*
 * Builds the year menu as tagged rows and turns a chosen tag into an action for the caller to
 * carry out. The tags link the two halves: build() writes them and decide() reads them back, with
 * negative constants for the commands and the year itself for a year. Nothing here changes the
 * window.
 */
#include "mainwindow/YearPopup.h"

#include "base/AppInfo.h"
#include "base/localizations.h"

namespace YearPopup {

Rows build(const QVector<qint64>& years, qint64& current) {
    Rows out;
    out.rows << Row{QStringLiteral("What is this?"), kHelpTag} << Row{QStringLiteral("Refresh Year List"), kRefreshTag}
             << Row{QStringLiteral("-"), std::nullopt};
    // The correction is written back through the reference, so the caller's selection changes too.
    if (!years.contains(current) && current != kAllTimeTag)
        current = ModYearSplit::AllYears;
    if (!years.isEmpty()) {
        for (qint64 year : years) {
            // The size before appending is the new row's index: with 2022 and 2023 listed and 2023
            // current, three fixed rows and 2022 come first, so chosen is 4.
            if (year == current)
                out.chosen = static_cast<int>(out.rows.size());
            out.rows << Row{QString::number(year), year};
        }
        out.rows << Row{QStringLiteral("-"), std::nullopt};
    }
    out.rows << Row{QStringLiteral("All Time"), kAllTimeTag};
    if (out.chosen < 0)
        out.chosen = static_cast<int>(out.rows.size()) - 1;
    return out;
}

QString menuText(const QString& rowText) {
    QString text = localizations::getlocalstring(rowText);
    // Qt menus take a single "&" as a shortcut mark and would not show it.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

Change decide(bool listIsLoading, const std::optional<qint64>& tag) {
    // Separators carry no tag, so landing on one does nothing.
    if (listIsLoading || !tag)
        return Change::Nothing;
    if (*tag == kHelpTag)
        return Change::OpenHelpArticle;
    if (*tag == kRefreshTag)
        return Change::ProcessYears;
    return Change::SelectYear;
}

Reload reloadFor(int page) {
    switch (page) {
    case 0: return Reload::Register;
    case 1: return Reload::Search;
    default: return Reload::None;
    }
}

QString helpArticleUrl() { return AppInfo::siteUrl(QStringLiteral("entries/81907085")); }

}  // namespace YearPopup
