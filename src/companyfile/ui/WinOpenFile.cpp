/*
 * Lists the data folder's files in a two-column tree and passes the picked path to a callback that
 * opens it. The list is refilled when the window is shown and whenever it becomes active, which
 * also drops the selection and disables Open. The opening actions run a callback from roads() that
 * may destroy this window, so they check that it still exists before closing it. The shared
 * pointer is set by showShared and cleared by the destructor, which closing brings about.
 */
#include "companyfile/ui/WinOpenFile.h"

#include "base/localizations.h"
#include "controls/ColumnFit.h"
#include "controls/LayoutFont.h"
#include "controls/ui/LocalizedWindow.h"
#include "companyfile/CompanyOpener.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

WinOpenFile* sharedInstance = nullptr;
// Data role on column 0 of a row: LoadList stores the file's path under it and TryOpen reads it
// back.
constexpr int kPathRole = Qt::UserRole;

// Rows 40 high; a cell's width is what its text asks for.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 40};
    }
};

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(LayoutFont::font(12));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
    // take Enter away from the default button, Open.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

WinOpenFile::WinOpenFile(QWidget* parent) : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QString());
    // Closing deletes the window, so no caller may keep the pointer from showShared beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    resize(600, 400);
    setMinimumSize(600, 400);
    setMaximumSize(32000, 32000);

    lbFiles_ = new QTreeWidget(this);
    lbFiles_->setColumnCount(2);
    lbFiles_->setHeaderLabels({localizations::getlocalstring(QStringLiteral("File Name")),
                               localizations::getlocalstring(QStringLiteral("Last Modified"))});
    // Two columns of equal width, as the list fits them (fitColumns).
    lbFiles_->header()->setSectionResizeMode(QHeaderView::Fixed);
    lbFiles_->header()->setStretchLastSection(false);
    lbFiles_->header()->setSectionsMovable(false);
    // Watches the viewport and not just the window, because a vertical scroll bar coming or going
    // changes the width left for the columns while the window keeps its size.
    lbFiles_->viewport()->installEventFilter(this);
    lbFiles_->setRootIsDecorated(false);
    lbFiles_->setItemsExpandable(false);
    lbFiles_->setUniformRowHeights(true);
    lbFiles_->setItemDelegate(new RowHeightDelegate(lbFiles_));
    lbFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbFiles_->setDragDropMode(QAbstractItemView::NoDragDrop);
    lbFiles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbFiles_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbFiles_->setAttribute(Qt::WA_MacShowFocusRect, false);
    lbFiles_->setFont(LayoutFont::font(12));

    btnOpen_ = button(QStringLiteral("Open"), this);
    btnOpen_->setDefault(true);
    // Open acts on the selected row, so it can be pressed only while one is.
    btnOpen_->setEnabled(false);
    btnCancel_ = button(QStringLiteral("Cancel"), this);
    btnNew_ = button(QStringLiteral("Create New Company"), this);
    btnOther_ = button(QStringLiteral("Other..."), this);

    setTabOrder(lbFiles_, btnOpen_);
    setTabOrder(btnOpen_, btnCancel_);
    setTabOrder(btnCancel_, btnNew_);
    setTabOrder(btnNew_, btnOther_);

    connect(lbFiles_, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnOpen_->setEnabled(!lbFiles_->selectedItems().isEmpty()); });
    connect(lbFiles_, &QTreeWidget::itemDoubleClicked, this, [this] { TryOpen(); });
    connect(btnOpen_, &QPushButton::clicked, this, &WinOpenFile::TryOpen);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::close);
    connect(btnNew_, &QPushButton::clicked, this, [this] {
        // The callback may delete this window; the guarded pointer then turns null and `this` is
        // not touched again. The visibility test skips the close when the callback has already
        // closed or hidden the window.
        QPointer<WinOpenFile> self(this);
        if (roads().DoNewCompany)
            roads().DoNewCompany();
        if (self && self->isVisible())
            self->close();
    });
    connect(btnOther_, &QPushButton::clicked, this, [this] {
        QPointer<WinOpenFile> self(this);
        if (roads().SelectFileToOpen)
            roads().SelectFileToOpen();
        if (self && self->isVisible())
            self->close();
    });
    placeControls();
}

WinOpenFile::~WinOpenFile() {
    // A window built directly through the public constructor is not the shared one and must leave
    // the pointer alone.
    if (sharedInstance == this)
        sharedInstance = nullptr;
}

WinOpenFile* WinOpenFile::shared() { return sharedInstance; }

WinOpenFile::Roads& WinOpenFile::roads() {
    static Roads roads;
    return roads;
}

WinOpenFile* WinOpenFile::showShared() {
    if (!sharedInstance)
        sharedInstance = new WinOpenFile;
    LocalizedWindow::bringForward(sharedInstance);
    return sharedInstance;
}

// Places everything from the current size. At the minimum of 600 by 400 the list ends at y 348 and
// the buttons start at y 360; Other ends at x 300 and Cancel starts at x 408, so the two button
// groups cannot overlap.
void WinOpenFile::placeControls() {
    const int w = width();
    const int h = height();
    lbFiles_->setGeometry(20, 20, w - 40, h - 72);
    btnOpen_->setGeometry(w - 100, h - 40, 80, 20);
    btnCancel_->setGeometry(w - 192, h - 40, 80, 20);
    btnNew_->setGeometry(20, h - 40, 165, 20);
    btnOther_->setGeometry(197, h - 40, 103, 20);
}

void WinOpenFile::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

bool WinOpenFile::eventFilter(QObject* watched, QEvent* event) {
    // Only reacts to the resize and then passes the event on, so the viewport still handles it
    // itself.
    if (watched == lbFiles_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void WinOpenFile::fitColumns() {
    // The two columns share the width as every list's "*" columns do: a long
    // file name takes what the dates leave over.
    QHeaderView* header = lbFiles_->header();
    QList<int> needs;
    // Each column needs the wider of its header and its cells. The cast is required because
    // QTreeView redeclares sizeHintForColumn as protected, while the base class has it public.
    for (int c = 0; c < 2; ++c)
        needs << std::max(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(lbFiles_)->sizeHintForColumn(c));
    const QList<int> widths =
        ColumnFit::share({ColumnFit::kShared, ColumnFit::kShared}, needs, lbFiles_->viewport()->width(), false);
    for (int c = 0; c < 2; ++c)
        header->resizeSection(c, widths.at(c));
}

void WinOpenFile::LoadList() {
    lbFiles_->clear();
    const QColor grey(150, 150, 150);
    QFont italic = lbFiles_->font();
    italic.setItalic(true);
    for (const auto& file : CompanyOpener::listDataFolder()) {
        // Giving the tree as parent appends the row and makes the tree its owner, so clear() above
        // frees the rows of the previous load.
        auto* item = new QTreeWidgetItem(lbFiles_, {file.name, file.modifiedText});
        item->setData(0, kPathRole, file.path);
        item->setForeground(1, grey);
        item->setFont(1, italic);
    }
    // Has to follow the filling, since the widths are worked out from the cells now in the list.
    fitColumns();
    lbFiles_->setCurrentItem(nullptr);
    lbFiles_->clearSelection();
    // Set directly, so that the button's state does not depend on the refill sending a selection
    // signal.
    btnOpen_->setEnabled(false);
}

void WinOpenFile::TryOpen() {
    // Double-clicks and the Open button both arrive here; without a selected row or a path nothing
    // happens and the window stays open.
    const auto selected = lbFiles_->selectedItems();
    if (selected.isEmpty())
        return;
    const QString path = selected.first()->data(0, kPathRole).toString();
    if (path.isEmpty())
        return;
    // The path was copied out beforehand because the callback may delete this window together with
    // its rows.
    QPointer<WinOpenFile> self(this);
    if (roads().SwitchToFile)
        roads().SwitchToFile(path);
    if (self)
        self->close();
}

void WinOpenFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadList();
}

void WinOpenFile::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // This event comes on losing activation as well as on gaining it. Only gaining reloads, so
    // files changed in the meantime show up when the user returns.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        LoadList();
}
