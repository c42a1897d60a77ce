#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPainter;
class QWidget;

// Whether every text a window shows is drawn whole, at the font it is drawn
// with. Each control is painted into a recorder that keeps the texts it
// draws and where: a text is cut when its glyphs reach past the part of the
// control its parents leave visible (a list's cell, for the cells), or when
// it comes out shortened with an ellipsis. A failure names the window, the
// control and the text.
class TextFit {
public:
    // Every visible control of the window: labels (wrapped ones over all
    // their lines), buttons, check boxes, radio buttons, group titles, tab
    // titles, list headings and cells, edit fields and the drawn canvases;
    // for pop-up menus every item, not only the one shown. No two labels or
    // buttons may draw their texts over each other, no label's frame may lie
    // over a button, box or field (which it would hide and take the clicks
    // of), and none may reach past the window's edge.
    void checkControls(QWidget* window, const QString& windowName);

    // Checks the window as it is and keeps its picture, <name>.png.
    void look(QWidget* window, const QString& name);

    // Makes the window 200 px narrower, or as narrow as it goes, checks the
    // lists it shows and keeps its picture, <name>-narrowed.png; then gives
    // the window its width back. A window of fixed width is left alone.
    void lookNarrowed(QWidget* window, const QString& name);

    // Shows the window, checks it, and again on each page of each stack and
    // tab panel in it, keeping a picture of each: <name>.png, <name>-<stack>-<page>.png;
    // and each of them made narrower as lookNarrowed does.
    void sweep(QWidget* window, const QString& name);

    // A text drawn by a canvas in a room its layout gives it.
    void checkRoom(const QString& where, const QString& text, const QFont& font, int roomWidth, int roomHeight = 0);

    // An edit field showing text: the whole text inside the field's text
    // room (its contents less frame and margins), at the field's font.
    void checkEditField(const QString& where, QLineEdit* edit, const QString& text);

    // What a canvas draws through its own paint code on a picture of its
    // size: every text inside the picture, none shortened, no two drawn over
    // each other.
    void checkCanvas(const QString& where, const QWidget* like, const QSize& size,
                     const std::function<void(QPainter&)>& draw);

    void fail(const QString& line);
    QStringList failures() const { return failures_; }

private:
    void checkWidget(QWidget* w, const QString& where, QList<QRectF>* inks);
    QStringList failures_;
};
