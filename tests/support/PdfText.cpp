/*
 * Reads printed PDF files back by running the pdftotext program, either as page texts or as words
 * with their boxes. Both readers block until the process ends or the work deadline passes, and
 * both give an empty list when the program cannot be started.
 */
#include "support/PdfText.h"

#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

QStringList pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(kWorkDeadlineMs);
    // A form feed ends each page, so two pages "a\fb\f" split into "a", "b" and an empty piece
    // that the loop below drops. Blank pages before the last text stay, which keeps index and page
    // number in step.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<PdfWord> pdfWords(const QString& pdf) {
    // The HTML is written beside the PDF and stays there afterwards, so that folder must be
    // writable.
    const QString html = pdf + QStringLiteral(".html");
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    if (!run.waitForFinished(kWorkDeadlineMs) || run.exitCode() != 0)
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

// The result points into the caller's list and is valid only while that list lives unchanged.
const PdfWord* findWord(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}
