/*
 * Records what a report draws and prepares the company file and settings it is drawn from. Each
 * drawn text goes into one list in drawing order, with its position and font, and the lookups
 * search that list by exact text or by baseline. A test builds its ledger, takes settings from
 * settingsFor, changes them and passes them to draw, which commits and runs a new engine on the
 * surface. The ledger tables are emptied before the test body starts.
 */
#include "ReportFixture.h"

#include "base/localizations.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"

#include <QDir>
#include <QFontMetricsF>

#include <algorithm>

void RecordingSurface::DrawString(const QString& text, int x, int y) {
    texts.push_back({text, x, y, font().bold(), font().pixelSize(), foreColor()});
    PictureSurface::DrawString(text, x, y);
}

// Rebuilds a font from the recorded weight and pixel size only, so the result matches the drawing
// as long as reports use the default family.
int RecordingSurface::widthOf(const Text& t) {
    QFont font;
    font.setBold(t.bold);
    font.setPixelSize(t.size);
    return int(QFontMetricsF(font).horizontalAdvance(t.text));
}

// A missing text records a failure without stopping the test, and the placeholder at -1, -1 lets
// the caller carry on.
RecordingSurface::Text RecordingSurface::find(const QString& text) const {
    for (const Text& t : texts)
        if (t.text == text)
            return t;
    ADD_FAILURE() << "not drawn: " << text.toStdString();
    return {text, -1, -1, false, 0, {}};
}

QList<RecordingSurface::Text> RecordingSurface::all(const QString& text) const {
    QList<Text> found;
    for (const Text& t : texts)
        if (t.text == text)
            found << t;
    return found;
}

// Page markers are skipped because they are stored at y 0 and are not drawn text. The stable sort
// keeps texts with equal x in drawing order.
QStringList RecordingSurface::onLine(int y) const {
    QList<Text> line;
    for (const Text& t : texts)
        if (t.y == y && t.text != QLatin1String("<page>"))
            line << t;
    std::stable_sort(line.begin(), line.end(), [](const Text& a, const Text& b) { return a.x < b.x; });
    QStringList out;
    for (const Text& t : line)
        out << t.text;
    return out;
}

// Takes the first text in drawing order that is right of the label, not the nearest one. A label
// drawn twice is read at its first place.
QString RecordingSurface::amountBeside(const QString& label) const {
    const Text t = find(label);
    for (const Text& other : texts)
        if (other.y == t.y && other.x > t.x)
            return other.text;
    return {};
}

ReportTest::ReportTest() {
    // Every account the new company file starts with goes, so each test
    // sees only the ledger it builds.
    file.db().execute(QStringLiteral("DELETE FROM Dorivori"));
    file.db().execute(QStringLiteral("DELETE FROM Transactions"));
    file.db().commit();
}

// The currencies are copied from the global state at this call, so a test must set its currencies
// before asking for settings.
ReportSettings ReportTest::settingsFor(int reporttype) const {
    ReportSettings s;
    s.reporttype = reporttype;
    s.currencies = ModCurrency::snapshot();
    s.today = QDate(2025, 6, 15);
    return s;
}

ReportExtent ReportTest::draw(const ReportSettings& settings, RecordingSurface& g, bool toscreen) {
    file.db().commit();
    ReportEngine e(file.db(), sink, settings);
    return e.StartDraw(g, toscreen);
}

void ReportTest::setTaxable(qint64 account, bool taxable) {
    file.db().execute(QStringLiteral("UPDATE Dorivori SET Taxable = ? WHERE ID = ?"), {taxable ? 1 : 0, account});
}

void ReportTest::setParent(qint64 account, qint64 parent) {
    file.db().execute(QStringLiteral("UPDATE Dorivori SET AccountAttachedTo = ? WHERE ID = ?"), {parent, account});
}

QDateTime at(const char* text) { return DateHelper::fromSqlText(QString::fromLatin1(text)); }

bool savePicture(const QImage& image, const QString& name, const QString& fallbackFolder) {
    const QString folder = qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR") ? qEnvironmentVariable("TALLYMOOR_PICTURES_DIR")
                                                                                : fallbackFolder;
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name));
}

