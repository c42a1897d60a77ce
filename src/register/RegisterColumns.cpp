/*
 * Turns a width list into a vector of exactly the length asked for, and supplies the register's
 * starting columns.
 */
#include "register/RegisterColumns.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace RegisterColumns {

QVector<int> parseWidths(const QString& text, int columns) {
    // Entries the text lacks keep this value, and entries past the count are ignored.
    QVector<int> widths(columns, kShared);
    const QStringList entries = text.split(QLatin1Char(','));
    for (int i = 0; i < columns && i < entries.size(); ++i) {
        const QString entry = entries.at(i).trimmed();
        if (entry.isEmpty() || entry == QLatin1String("*")) {
            widths[i] = kShared;
            continue;
        }
        bool ok = false;
        const int width = QLocale::c().toInt(entry, &ok);
        // A negative number becomes 0, so a written "-1" hides its column and is not taken for
        // kShared.
        widths[i] = ok ? std::max(width, 0) : kShared;
    }
    return widths;
}

const QList<Column>& registerColumns() {
    static const QList<Column> columns{
        {"Account", 0}, {"Date", 80},       {"Num", 50}, {"Payee", -1}, {"Account", -1},
        {"Payment", 80}, {QStringLiteral("√"), 20}, {"Deposit", 80}, {"Cur", 40}, {"Balance", 100},
    };
    return columns;
}

}  // namespace RegisterColumns
