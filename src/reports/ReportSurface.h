#pragma once

#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPainter>
#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;

// Told the number of pages started, at the first page and every new one:
// how far a long print has come, for whoever watches it.
using PageCount = std::function<void(int pages)>;

// What a report draws on: the on-screen report picture or printed pages.
// Units are points. On the picture one point is one pixel and a text size is
// a pixel size, so the fixed line advances of the layout never let lines run
// into each other whatever the screen's resolution; on paper the painter is
// scaled to 72 units per inch.
class ReportSurface {
public:
    // The page a printed report is laid out on, in points: the paper's
    // height and its top (the negative top margin, the painter's origin
    // being the top of the printable area).
    struct PageSetup {
        double pageHeight = 0;
        double pageTop = 0;
    };

    virtual ~ReportSurface() = default;
    ReportSurface(const ReportSurface&) = delete;
    ReportSurface& operator=(const ReportSurface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Null on the screen picture; a printer without a page setup has none
    // either.
    const std::optional<PageSetup>& pageSetup() const { return page_; }

    virtual void fillWhite();
    const QFont& font() const { return font_; }
    QColor foreColor() const { return painter_->pen().color(); }
    void setForeColor(const QColor& color);
    void setBold(bool bold);
    void setTextSize(int size);
    // The whole font at once, as another surface had it.
    void setFont(const QFont& font);
    // Text on one line with its baseline at y.
    virtual void DrawString(const QString& text, int x, int y);
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    // The text's width at the current settings, truncated to whole points.
    int StringWidth(const QString& text) const;
    double exactWidth(const QString& text) const;
    // Starts the next page; nothing on the screen picture.
    virtual void NextPage() {}

protected:
    ReportSurface() = default;
    // Derived surfaces own the painter and hand it over once it is active.
    void attach(QPainter* painter, int width, int height);
    void setPageSetup(const PageSetup& page) { page_ = page; }
    QPainter* painter_ = nullptr;

private:
    void applyFont();
    int width_ = 0;
    int height_ = 0;
    QFont font_;
    std::optional<PageSetup> page_;
};

// The on-screen report picture: a QImage (painted off the main thread, which
// a QPixmap cannot be).
class PictureSurface : public ReportSurface {
public:
    // A new picture of the width and height, white.
    static QImage makePicture(int width, int height);
    explicit PictureSurface(QImage& picture);

private:
    QPainter own_;
};

// Printed pages on a printer or a PDF writer, at 72 units per inch, the
// origin at the top of the printable area. The pages go out when it ends.
class PagedSurface : public ReportSurface {
public:
    explicit PagedSurface(QPagedPaintDevice& device, PageCount counted = {});
    void NextPage() override;
    int pagesStarted() const { return pages_; }

private:
    QPagedPaintDevice& device_;
    QPainter own_;
    PageCount counted_;
    int pages_ = 1;
};

// Printed pages held back: laid out on the device's pages as PagedSurface
// lays them out, but nothing reaches the device until release(). A drawing
// found wanting part way (a read of the company file that failed, a Cancel)
// leaves nothing of itself on paper. What is drawn waits in a temporary
// file, not in memory: a report of thousands of pages holds only the page
// being sent.
class HeldPages : public ReportSurface {
public:
    explicit HeldPages(QPagedPaintDevice& device, PageCount counted = {});
    void fillWhite() override;
    void DrawString(const QString& text, int x, int y) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void NextPage() override;
    // False when the held pages could not be written down: nothing can be
    // released then.
    bool good() const;
    // Prints what was drawn, page by page, on the device, telling the
    // pages sent; false when the held pages could not be read back.
    bool release(const PageCount& sent = {});

private:
    enum class Kind : quint8 { Fill, Text, Line, Page, Font, Colour };
    void hold(Kind kind);
    QPagedPaintDevice& device_;
    // Keeps the pen and font between the steps; nothing is drawn on it.
    QImage scratch_;
    QPainter own_;
    PageCount counted_;
    int pages_ = 1;
    QTemporaryFile spool_;
    QDataStream out_;
    // The few fonts and colours a report uses, named in the spool by their
    // place here; the last ones the spool named.
    QList<QFont> fonts_;
    QList<QColor> colours_;
    qsizetype heldFont_ = -1;
    qsizetype heldColour_ = -1;
};

// An active painter of someone else's, a widget's on screen, as a surface of
// the given size.
class PainterSurface : public ReportSurface {
public:
    PainterSurface(QPainter& painter, int width, int height);
};
