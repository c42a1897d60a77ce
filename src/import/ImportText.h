#pragma once

#include "format/NumberMask.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading the files the imports take: one reader for all of them, and the
// checks that turn a file into lines or refuse it before anything is asked
// or written.
namespace ImportText {

inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
inline constexpr qsizetype kMaxLineLength = 65536;
// The largest amount an import accepts, either sign.
inline constexpr double kMaxAmount = 999999999999.99;

// Why a file was refused; `line` counts from 1 (0: the file as a whole).
struct Problem {
    int line = 0;
    QString what;  // the reason, already through the text lookup
    bool isProblem() const { return !what.isEmpty(); }
};

// Bytes to text: a UTF-8 or UTF-16 byte-order mark decides; without one,
// bytes that are valid UTF-8 are UTF-8 and anything else is Windows-1252.
QString decode(const QByteArray& bytes);
QChar fromWindows1252(uchar byte);

// Reads at most kMaxFileBytes of a file and decodes it. False, with the
// problem, when the file cannot be read or is too large.
bool readFile(const QString& path, QString& text, Problem& problem);

// Splits text into lines at CR, LF or CR LF; a line end at the very end of
// the text opens no further line. A line longer than kMaxLineLength or with
// a NUL character is a problem naming it.
bool splitLines(const QString& text, QStringList& lines, Problem& problem);

// An amount as the imports read it: "$", "€" and "£" dropped, then the user's
// locale, or the C locale where only that reads the whole text ("100.00"
// under a "," decimal). Text that is no number gives the number it starts
// with, or 0. False when the amount lies beyond kMaxAmount.
bool readAmount(const QString& text, double& amount);
// The same with a reader the caller made once for a whole file: taking the
// user's locale costs more than reading the amount.
bool readAmount(const QString& text, double& amount, const LocaleNumber::Reader& reader);

// Shows "There was an error importing the file." with the problem.
void showProblem(const Problem& problem);

}  // namespace ImportText
