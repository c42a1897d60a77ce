#pragma once

#include "data/BalanceCache.h"
#include "reports/ReportEngine.h"
#include "reports/ReportSettings.h"
#include "reports/ReportSurface.h"

#include "support/LedgerBuilder.h"
#include "support/PdfText.h"
#include "support/ScriptedUi.h"
#include "support/Pins.h"
#include "support/TempCompanyFile.h"

#include <QImage>
#include <QList>
#include <QPdfWriter>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable texts in the test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

// A report surface that remembers what was drawn on it, with the settings
// each text was drawn at, while still painting a real picture (so widths are
// measured by real fonts).
struct RecordedPicture {
    QImage recorded;
};

class RecordingSurface : private RecordedPicture, public PictureSurface {
public:
    struct Text {
        QString text;
        int x, y;
        bool bold;
        int size;
        QColor color;
    };
    struct Line {
        int x1, y1, x2, y2;
    };

    explicit RecordingSurface(int width = 800, int height = 10000)
        : RecordedPicture{PictureSurface::makePicture(width, height)}, PictureSurface(recorded) {}
    // A printed page's geometry, in points.
    void setPage(double pageHeight, double pageTop) { setPageSetup({pageHeight, pageTop}); }

    void DrawString(const QString& text, int x, int y) override;
    void DrawLine(int x1, int y1, int x2, int y2) override {
        lines.push_back({x1, y1, x2, y2});
        PictureSurface::DrawLine(x1, y1, x2, y2);
    }
    void NextPage() override {
        ++newPages;
        texts.push_back({QStringLiteral("<page>"), 0, 0, false, 0, {}});
    }

    // The first text drawn that equals `text`; fails the test when none.
    Text find(const QString& text) const;
    // The width of a drawn text at the settings it was drawn with.
    static int widthOf(const Text& t);
    // Every text that equals `text`.
    QList<Text> all(const QString& text) const;
    bool has(const QString& text) const { return !all(text).isEmpty(); }
    // The texts drawn on the baseline y, left to right.
    QStringList onLine(int y) const;
    // The amount drawn on the same baseline right of the label (the last text
    // of its line).
    QString amountBeside(const QString& label) const;

    QList<Text> texts;
    QList<Line> lines;
    int newPages = 0;
};

// A company file of one test, in the United States locale, with no accounts
// until the test makes them.
class ReportTest : public ::testing::Test {
protected:
    ReportTest();

    // The report settings a test starts from: all dates, default currency.
    ReportSettings settingsFor(int reporttype) const;
    ReportExtent draw(const ReportSettings& settings, RecordingSurface& g, bool toscreen = true);
    ReportEngine engine(const ReportSettings& settings) {
        return ReportEngine(file.db(), sink, settings);
    }
    void setTaxable(qint64 account, bool taxable);
    void setParent(qint64 account, qint64 parent);

    PinnedLocale locale{"en_US"};
    PinnedClock clock{2025, 6, 15};
    TempCompanyFile file;
    LedgerBuilder ledger;
    BalanceCache::CollectingSink sink;
};

QDateTime at(const char* text);

// The UI seam answering the print dialog with a PDF file, or cancelling it.
class PdfUi : public ScriptedUi {
public:
    explicit PdfUi(const QString& path) : writer(path) {
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    }
    QPagedPaintDevice* choosePrinter() override {
        ++asked;
        return confirm ? &writer : nullptr;
    }
    QPdfWriter writer;
    bool confirm = true;
    int asked = 0;
};

// Saves a picture a test rendered into TALLYMOOR_PICTURES_DIR when it is set,
// else into `fallbackFolder`; false when it cannot be written.
bool savePicture(const QImage& image, const QString& name, const QString& fallbackFolder);
