#include "import/ImportText.h"

#include "base/UiService.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "format/NumberMask.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace ImportText {

namespace {

// Windows-1252 at 0x80-0x9F; the five codes it leaves undefined keep their
// C1 control value, as Latin-1 would give them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

Problem lineProblem(int line, const char* what) {
    return {line, tr(what)};
}

}  // namespace

QChar fromWindows1252(uchar byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(fromWindows1252(uchar(c)));
    return text;
}

bool readFile(const QString& path, QString& text, Problem& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = {0, tr("The file could not be read.")};
        return false;
    }
    // Sized by the file, not the limit: a buffer of the limit would be
    // allocated and touched for every small file. Reading goes on past the
    // size taken, up to one byte past the limit, so a growing file (or a
    // device without a size) is caught too.
    QByteArray bytes = file.read(std::min<qint64>(file.size(), kMaxFileBytes) + 1);
    while (bytes.size() <= kMaxFileBytes && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(std::min<qint64>(kMaxFileBytes + 1 - bytes.size(), 1 << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > kMaxFileBytes) {
        problem = {0, tr("The file is larger than 128 MB.")};
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        problem = {0, tr("The file could not be read.")};
        return false;
    }
    text = decode(bytes);
    return true;
}

bool splitLines(const QString& text, QStringList& lines, Problem& problem) {
    lines.clear();
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != u'\r' && data[end] != u'\n') {
            if (data[end].unicode() == 0) {
                problem = lineProblem(int(lines.size() + 1), "The line holds a NUL character.");
                return false;
            }
            ++end;
        }
        if (end - start > kMaxLineLength) {
            problem = lineProblem(int(lines.size() + 1), "The line is longer than 65,536 characters.");
            return false;
        }
        lines.append(text.mid(start, end - start));
        if (end < size && data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return true;
}

bool readAmount(const QString& text, double& amount) {
    return readAmount(text, amount, LocaleNumber::Reader(UserLocale::get()));
}

bool readAmount(const QString& text, double& amount, const LocaleNumber::Reader& reader) {
    QString plain = text;
    plain.remove(QLatin1Char('$')).remove(QChar(0x20AC)).remove(QChar(0x00A3));
    bool whole = false;
    amount = reader.read(plain, &whole);
    if (!whole) {
        bool plainOk = false;
        const double c = QLocale::c().toDouble(plain.trimmed(), &plainOk);
        if (plainOk && std::isfinite(c))
            amount = c;
    }
    return std::fabs(amount) <= kMaxAmount;
}

void showProblem(const Problem& problem) {
    QString explanation = problem.what;
    if (problem.line > 0)
        explanation = tr("Line %1: ").arg(problem.line) + problem.what;
    Ui::service().message(tr("There was an error importing the file."), explanation);
}

}  // namespace ImportText
