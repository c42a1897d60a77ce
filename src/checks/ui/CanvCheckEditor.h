#pragma once

#include "checks/CheckDrawing.h"
#include "checks/CheckLayout.h"
#include "checks/CheckPrintClass.h"
#include "checks/PageSetupText.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

class QPageLayout;
class QPainter;

// A preprinted-check layout: in the editor the page with greyed margins
// whose fields the user drags and removes; for printing, the fields filled
// with one check's values on the printer page.
// The check values (AmountIn, Payee, PayeeAddress, DateIn, Memo,
// CheckNumber, AddressIn) are the canvas's own properties.
class CanvCheckEditor : public QWidget, public CheckLayout::CheckValues {
    Q_OBJECT
public:
    explicit CanvCheckEditor(QWidget* parent = nullptr);

    int CheckFormatTypeInteger = 0;
    int MODENOW = 0;  // 0 editing, 1 printing
    QStringList ItemNameAndLocations;
    QHash<QString, QString> ItemDatas;

    QPixmap MyDrawPict;
    int mypicwidth = 0;
    int mypicheight = 0;

    int DraggingItem = -1;
    int DragXOffset = 0;
    int DragYOffset = 0;
    bool Removenextclick = false;
    QPointer<QWidget> PartToHide;
    QPointer<QScrollBar> myscrolly;
    QPointer<QScrollBar> myscrollx;
    int currentscrollx = 0;
    int currentscrolly = 0;

    // Mouse handling in canvas coordinates; a true mouse-down starts a drag.
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);

    // Takes the check (or the sample when none is given) and, unless
    // dontDraw, draws onto the surface or the own picture. Always true.
    bool LoadTransactionAsCheck(const CheckPrintClass* check, bool flag, QPainter* surface, bool dontDraw);
    // Draws the format's layout; with no page setup the stored one (or the
    // default) gives the page. Nothing is drawn when the format's row is
    // missing.
    void CreateMyDrawPict(QPainter* surface, const QPageLayout* pageSetup);
    void NewVariable(const QString& name, bool redraw);
    // Prints the loaded check: the print dialog opens on the format's page
    // setup, and the fields are placed on the paper and printable area the
    // printer has after it. False when nothing was printed: cancelled, no
    // such format, or a field that would print too small to read on that
    // paper (both reported).
    bool DoPrint();
    void LoadItemNameAndLocations(const QString& layoutText, QPainter* surface);
    // Writes the layout as the format's LayoutText and commits; false (and
    // reported) when it could not be stored.
    bool SaveFormat();
    void updatemyscrollbar();
    void scrollto(int y, int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // What each field keeps room for: the sample check's values.
    QHash<QString, QString> reservedTexts() const;
    // The frame drawn for the entry at the index.
    CheckDrawing::PlacedField frameOf(int index, const QHash<QString, QString>& reserved) const;
    // The entry at the place it is drawn on the page of the last drawing,
    // kept whole on it; the entry itself where it fits as stored.
    QString shownEntry(int index) const;

    // The page of the last drawing, whose printable area holds the frames.
    PageSetupText::PagePoints page_;
    bool pressed_ = false;
    CheckLayout::WheelSteps wheelX_;
    CheckLayout::WheelSteps wheelY_;
};
