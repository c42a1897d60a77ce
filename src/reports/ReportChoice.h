#pragma once

#include "format/CurrencyTable.h"
#include "format/ModDataDoers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The report window's rules for its choice controls, kept apart from the
// window so they can be checked without one.
namespace ReportChoice {

// Rows of the preset pop-up the window selects by itself.
constexpr int PresetCustom = 1;
constexpr int PresetToday = 2;
constexpr int PresetThisMonth = 4;

// Rows of the type pop-up; 19 and above are not report types.
constexpr int TypeRowCount = 19;

// The font-size pop-up lists "+3" down to "-3"; "Default" is row 3.
constexpr int FontRowDefault = 3;
inline int fontAdjustForRow(int row) { return row < 0 || row > 6 ? 0 : 3 - row; }

// What choosing a report type does to the other controls.
struct TypeChange {
    bool stopVisible = true;           // the "to" label and the stop date field
    bool stopEnabled = true;
    bool presetEnabled = true;
    bool itemsEnabled = true;          // "Show Individual Items"
    bool itemsUnchecked = false;       // the box is cleared before it is disabled
    std::optional<int> preset;         // a preset row the change selects
    bool accountsEnabled = false;      // the account pop-up is filled and used
    bool redrawNow = true;             // otherwise the account change draws
};

inline TypeChange typeChangeFor(int row) {
    TypeChange c;
    if (row == 14) {  // balance sheet: a single day
        c.stopVisible = false;
        c.stopEnabled = false;
        c.presetEnabled = false;
        c.itemsEnabled = false;
        c.itemsUnchecked = true;
        c.preset = PresetToday;
    } else if (row == 16) {  // cash flows keep the period the user has
        c.itemsEnabled = false;
        c.itemsUnchecked = true;
    }
    if (row == 12) {
        c.accountsEnabled = true;
        c.redrawNow = false;
    }
    return c;
}

// The preset a window opened on a report type starts with, if any; a report
// type outside the pop-up's rows loads nothing.
inline bool loadsType(int reportType) { return reportType >= 0 && reportType < TypeRowCount; }
inline std::optional<int> presetOnLoad(int reportType) {
    if (reportType == 16)
        return PresetThisMonth;
    return std::nullopt;
}

// The currency pop-up: "Transaction Currency" (each account's own), a
// separator, then one row per currency of the company's table (ID, symbol,
// code, ...), the default one marked.
struct CurrencyRow {
    QString label;  // empty for the separator
    QString tag;
};
struct CurrencyRows {
    QList<CurrencyRow> rows;
    int selected = 0;
};

inline CurrencyRows currencyRows(const QList<QStringList>& currencies, const QString& defaultId,
                                 const QString& selectId) {
    CurrencyRows out;
    out.rows.append({QStringLiteral("Transaction Currency"), QStringLiteral("trans")});
    out.rows.append({QString(), QString()});
    int selectRow = -1, defaultRow = -1;
    for (int spot = 0; spot < currencies.size(); ++spot) {
        const QString id = currencies[spot].value(0);
        const bool isDefault = id.compare(defaultId, Qt::CaseInsensitive) == 0;
        QString label = CurrencyTable::popupLabel(currencies, spot);
        if (isDefault)
            label += QStringLiteral(" DEFAULT");
        if (isDefault && defaultRow < 0)
            defaultRow = int(out.rows.size());
        if (!selectId.isEmpty() && selectRow < 0 && id.compare(selectId, Qt::CaseInsensitive) == 0)
            selectRow = int(out.rows.size());
        out.rows.append({label, id});
    }
    if (selectId == QStringLiteral("trans"))
        selectRow = 0;
    out.selected = selectRow >= 0 ? selectRow : (defaultRow >= 0 ? defaultRow : 0);
    return out;
}

// A date field's text as one end of the report period: a null date (no
// bound) when the text is empty or cannot be read. The current year is
// never filled in for a date typed without one.
inline QDateTime periodBound(const QString& text) {
    QDateTime date;
    if (!ModDataDoers::parsedateb(text, date, false))
        return QDateTime();
    return date;
}

}  // namespace ReportChoice
