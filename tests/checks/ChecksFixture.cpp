#include "ChecksFixture.h"

#include "checks/PageSetupText.h"
#include "db/Database.h"

#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>

QString ChecksFixture::committed(const QString& column, int type) const {
    db::Database reader;
    reader.open(file.path(), db::Database::Mode::ReadOnly);
    for (const db::Row& row :
         reader.query(QStringLiteral("SELECT * FROM CheckPrintFormats WHERE ActualType = ?"), {type}))
        return QString::fromUtf8(row.value(column).toByteArray());
    return QStringLiteral("(no row)");
}

void ChecksFixture::storeLayout(int type, const QString& layoutText) {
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
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(left, top, left, top),
                       QPageLayout::Point);
}

QList<PdfWord> pdfWords(const QString& pdf) {
    const QString html = pdf + QStringLiteral(".html");
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return {};
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    auto it = word.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

const PdfWord* findWord(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}
