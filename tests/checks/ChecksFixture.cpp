/*
 * Reads and rewrites stored check formats directly in the company file's table, so tests can
 * prepare a format and check what was saved.
 */
#include "ChecksFixture.h"

#include "checks/PageSetupText.h"
#include "db/Database.h"

#include <QMarginsF>
#include <QPageSize>

QString ChecksFixture::committed(const QString& column, int type) const {
    db::Database reader;
    reader.open(file.path(), db::Database::Mode::ReadOnly);
    for (const db::Row& row :
         reader.query(QStringLiteral("SELECT * FROM CheckPrintFormats WHERE ActualType = ?"), {type}))
        return QString::fromUtf8(row.value(column).toByteArray());
    // Marks a missing row; a null or empty value gives an empty string instead.
    return QStringLiteral("(no row)");
}

void ChecksFixture::storeLayout(int type, const QString& layoutText) {
    // An update only: a type without a row gains none.
    file.db().execute(QStringLiteral("UPDATE CheckPrintFormats SET LayoutText = ? WHERE ActualType = ?"),
                      {layoutText.toUtf8(), type});
    file.db().commit();
}

void ChecksFixture::storePageSetup(int type, const QPageLayout& layout) {
    file.db().execute(QStringLiteral("UPDATE CheckPrintFormats SET PageSetupString = ? WHERE ActualType = ?"),
                      {PageSetupText::write(layout).toUtf8(), type});
    file.db().commit();
}

QPageLayout ChecksFixture::letter(double left, double top) {
    // The right and bottom margins repeat the left and top: letter(36, 72) leaves 540 by 648
    // points of 612 by 792.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(left, top, left, top),
                       QPageLayout::Point);
}
