/*
 * Runs the one shared window in which a check format is edited or, for type 0, the full check is
 * shown with sample values. The caller gets it from shared(), sets MyTypeFor and then calls
 * LoadInType, which picks the page to show. Scroll bars, menu and buttons pass their input on to
 * Canvas2, which holds the changed layout until OK saves it. The page setup does not wait for OK:
 * it is stored once its dialog is accepted, so Cancel does not take it back.
 */
#include "checks/ui/WinEditCheckPrintSetup.h"

#include "base/localizations.h"
#include "controls/LayoutFont.h"
#include "checks/CheckFormats.h"
#include "checks/CheckLayout.h"
#include "checks/PageSetupText.h"
#include "checks/ui/CanvCheckEditor.h"
#include "checks/ui/CanvCheckView.h"
#include "controls/ui/PrintDialogs.h"

#include <QPrinter>

namespace {
// The window on hand, or null; the destructor clears it, since the window deletes itself on close.
WinEditCheckPrintSetup* sharedInstance = nullptr;

void place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}
}  // namespace

// Moves the window to another parent when one is given; a null parent leaves it where it is. The
// window flags are passed along because setParent without them would turn the window into an
// embedded child.
WinEditCheckPrintSetup* WinEditCheckPrintSetup::shared(QWidget* parent) {
    if (!sharedInstance)
        sharedInstance = new WinEditCheckPrintSetup(parent);
    else if (parent && sharedInstance->parentWidget() != parent)
        sharedInstance->setParent(parent, sharedInstance->windowFlags());
    return sharedInstance;
}

// Never creates the window, so callers must expect null.
WinEditCheckPrintSetup* WinEditCheckPrintSetup::existing() { return sharedInstance; }

WinEditCheckPrintSetup::WinEditCheckPrintSetup(QWidget* parent) : LocalizedWindow(parent, Sheet) {
    // Closing destroys the window along with unsaved layout changes, and the next shared() builds
    // a new one. A pointer to it must not be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Edit Check Print Setup"));

    PagePanel1 = new QStackedWidget(this);
    auto* editorPage = new QWidget;
    auto* fullCheckPage = new QWidget;
    PagePanel1->addWidget(editorPage);
    PagePanel1->addWidget(fullCheckPage);

    // Page controls are placed in window coordinates less the panel's left.
    Canvas2 = new CanvCheckEditor(editorPage);
    place(Canvas2, 1, 1, 785, 583);
    ScrollBar1 = new QScrollBar(Qt::Vertical, editorPage);
    place(ScrollBar1, 786, 0, 16, 585);
    ScrollBar2 = new QScrollBar(Qt::Horizontal, editorPage);
    place(ScrollBar2, 0, 585, 786, 16);
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
        // Empty until the canvas has drawn a page and sets the real range. One step moves the
        // picture 10 pixels, so a page step of 20 moves it 200.
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(true);
    }
    BevelButton1 = new LocalizedBevelButton(editorPage);
    BevelButton1->setText(QStringLiteral("Add Variables"));
    BevelButton1->setPopupMode(QToolButton::InstantPopup);
    BevelButton1Menu = new QMenu(BevelButton1);
    BevelButton1->setMenu(BevelButton1Menu);
    place(BevelButton1, 11, 614, 125, 22);
    BevelButton3 = new LocalizedBevelButton(editorPage);
    BevelButton3->setText(QStringLiteral("Remove"));
    place(BevelButton3, 148, 614, 107, 22);
    StaticText1 = new LocalizedStaticText(QStringLiteral("Click the Variable you'd like to remove in the layout above."),
                                          editorPage);
    StaticText1->setFont(LayoutFont::font(10));
    place(StaticText1, 290, 615, 376, 20);
    // Shown by Remove, and hidden again by the canvas at the next mouse press.
    StaticText1->hide();
    BevelButton2 = new LocalizedBevelButton(editorPage);
    BevelButton2->setText(QStringLiteral("Page Setup"));
    place(BevelButton2, 679, 614, 107, 22);
    Separator1 = new QFrame(editorPage);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    place(Separator1, 6, 645, 788, 4);

    Canvas1 = new CanvCheckView(fullCheckPage);
    place(Canvas1, 20, 20, 550, 240);

    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PagePanel1->setCurrentIndex(0);
    sizeTo(802, 704);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2_ValueChanged(); });
    connect(BevelButton1Menu, &QMenu::triggered, this,
            [this](QAction* row) { BevelButton1_Action(row->data().toInt()); });
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(BevelButton3, &QToolButton::clicked, this, [this] { BevelButton3_Action(); });
    BevelButton1->Open = [this] { BevelButton1_Open(); };
    // Must come before the first drawing: without its bars the canvas skips setting their ranges.
    Canvas2_Open();
}

WinEditCheckPrintSetup::~WinEditCheckPrintSetup() {
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

void WinEditCheckPrintSetup::sizeTo(int width, int height) {
    setFixedSize(width, height);
    // Leaves a strip below the panel for the buttons: at a height of 704 the panel ends at 658 and
    // the buttons run from 664 to 684.
    place(PagePanel1, 1, 0, width, height - 46);
    place(PushButton1, width - 100, height - 40, 80, 20);
    place(PushButton2, width - 192, height - 40, 80, 20);
}

void WinEditCheckPrintSetup::LoadInType() {
    if (MyTypeFor != 0) {
        // Set before loading, since the canvas reads the format's row by this number when it
        // draws.
        Canvas2->CheckFormatTypeInteger = static_cast<int>(MyTypeFor);
        Canvas2->LoadTransactionAsCheck(nullptr, false, nullptr, false);
        // A file written elsewhere may hold no row for the format: the page
        // would stay an empty grey canvas without a word.
        if (!CheckFormats::read(Canvas2->CheckFormatTypeInteger).found)
            CheckFormats::reportMissing(CheckFormats::Missing::Editing);
        return;
    }
    // The page index also tells OK that there is no layout to save. The width of 590 is the
    // check's 550 with 20 on either side.
    PagePanel1->setCurrentIndex(1);
    sizeTo(590, 320);
    Canvas1->LoadTransactionAsCheck(nullptr, false, nullptr);
}

void WinEditCheckPrintSetup::PushButton1_Action() {
    // A layout that could not be stored keeps the window open, so the
    // user's work is not dropped as if it had been saved.
    if (PagePanel1->currentIndex() == 0 && !Canvas2->SaveFormat())
        return;
    close();
}

void WinEditCheckPrintSetup::PushButton2_Action() { close(); }

void WinEditCheckPrintSetup::Canvas2_Open() {
    Canvas2->myscrolly = ScrollBar1;
    Canvas2->myscrollx = ScrollBar2;
}

// The canvas counts its offset from 0, so the bar's minimum is taken off; -1 leaves the other
// direction as it is.
void WinEditCheckPrintSetup::ScrollBar1_ValueChanged() {
    Canvas2->scrollto(ScrollBar1->value() - ScrollBar1->minimum(), -1);
}

void WinEditCheckPrintSetup::ScrollBar2_ValueChanged() {
    Canvas2->scrollto(-1, ScrollBar2->value() - ScrollBar2->minimum());
}

// Rebuilt at each opening. A row carries its index in fieldNames as data, because its text is
// localized and may differ from the name there.
void WinEditCheckPrintSetup::BevelButton1_Open() {
    BevelButton1Menu->clear();
    const QStringList names = CheckLayout::fieldNames();
    for (int value = 0; value < names.size(); ++value)
        BevelButton1Menu->addAction(localizations::getlocalstring(names.at(value)))->setData(value);
}

// Turns the row's index back into a name and adds a field under the localized form, redrawing at
// once.
void WinEditCheckPrintSetup::BevelButton1_Action(int value) {
    const QStringList names = CheckLayout::fieldNames();
    if (value < 0 || value >= names.size())
        return;
    Canvas2->NewVariable(localizations::getlocalstring(names.at(value)), true);
}

void WinEditCheckPrintSetup::BevelButton2_Action() {
    const int type = static_cast<int>(MyTypeFor);
    const CheckFormats::Format format = CheckFormats::read(type);
    if (!format.found) {
        CheckFormats::reportMissing(CheckFormats::Missing::Saving);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageSetupText::layoutFor(format.PageSetupString));
    if (!PrintDialogs::service().pageSetup(printer, nullptr))
        return;
    // Redrawn only after storing, because the canvas reads the page setup back from the format's
    // row. Fields moved but not yet saved stay in place, as the canvas reloads the layout only
    // when its list is empty.
    if (CheckFormats::savePageSetup(type, PageSetupText::write(printer.pageLayout())))
        Canvas2->CreateMyDrawPict(nullptr, nullptr);
}

// Removes nothing itself: it arms the canvas for the next mouse press, which takes out the field
// under it. A press that hits no field disarms it too, and Remove must be clicked again.
void WinEditCheckPrintSetup::BevelButton3_Action() {
    StaticText1->show();
    Canvas2->PartToHide = StaticText1;
    Canvas2->Removenextclick = true;
}
