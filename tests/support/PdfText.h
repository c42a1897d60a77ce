#pragma once

#include <QString>
#include <QStringList>

// The text of each page of a printed PDF file (pdftotext's layout), without
// trailing empty pages.
QStringList pdfPages(const QString& path);
