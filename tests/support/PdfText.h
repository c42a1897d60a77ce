#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// The text of each page of a printed PDF file (pdftotext's layout), without
// trailing empty pages.
QStringList pdfPages(const QString& path);

// A word pdftotext finds on the first page of a printout, with its box in
// points from the paper's corner.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& pdf);
// The first word with the text, or null.
const PdfWord* findWord(const QList<PdfWord>& words, const QString& text);
