/*
 * Lets the user tick accounts in a modal list and carries the ticks from a report canvas and back
 * to it. The constructor builds and opens the controls; IRFloadaccounts must then be called with
 * the canvas, because it fills the list and remembers where the result goes. Ticking changes only
 * the list. The canvas gets its new exclusions, and redraws, when PushButton1_Action runs
 * SaveDorivori before closing.
 */
#include "reports/ui/WinExcludedDorivori.h"

#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LBmainwin.h"
#include "reports/ui/CanvReports.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>

#include <optional>

namespace {
// An account row's ID; association rows carry a word, not a number.
std::optional<qint64> accountOf(const QVariant& rowTag) {
    // The ok flag decides, not the value: a tag of 12 gives 12, a word gives nothing, and an ID of
    // 0 would still count as an ID.
    bool ok = false;
    const qint64 id = rowTag.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}
}  // namespace

WinExcludedDorivori::WinExcludedDorivori(QWidget* parent) : LocalizedWindow(parent, MovableModal) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Modal over its report window only, opened without waiting.
    setWindowModality(Qt::WindowModal);
    setProperty("frameKind", int(MovableModal));
    setWindowTitle(QStringLiteral("Excluded Dorivori"));
    resize(600, 400);
    setMinimumSize(600, 400);

    ListDorivori = new LBmainwin(this);
    ListDorivori->setGeometry(20, 14, 560, 334);
    ListDorivori->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EdgeLocks::apply(ListDorivori, {true, true, true, true});
    ListDorivori->Open = [this] { ListDorivori_Open(); };

    PushButton1 = new QPushButton(QStringLiteral("Done"), this);
    PushButton1->setGeometry(500, 360, 80, 20);
    PushButton1->setDefault(true);
    EdgeLocks::apply(PushButton1, {false, false, true, true});
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    CheckBox1 = new QCheckBox(QStringLiteral("Check/Uncheck All"), this);
    CheckBox1->setGeometry(20, 361, 151, 20);
    EdgeLocks::apply(CheckBox1, {true, false, false, true});
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1_Action(); });

    // Comes last so that the Open hook set above is in place and the headings are there before
    // IRFloadaccounts adds rows.
    ensureOpened();
}

void WinExcludedDorivori::ListDorivori_Open() {
    ListDorivori->setSelectionMode();
    ListDorivori->setHasHeading(true);
    ListDorivori->setHeading(0, QStringLiteral("Exclude"));
    ListDorivori->setHeading(1, QStringLiteral("Account"));
    ListDorivori->setColumnWidths({60});
}

void WinExcludedDorivori::IRFloadaccounts(CanvReports* canvas) {
    if (!canvas)
        return;
    // Held in a QPointer: if the canvas is destroyed while the dialog is open, this turns null and
    // SaveDorivori does nothing.
    SavedCanvas = canvas;
    // Associations with their accounts, then the accounts without one; a
    // query the database refuses lists nothing rather than failing.
    ListDorivori->FillTree(QString());
    ListDorivori->IsLoading = true;
    for (int row = 0; row < ListDorivori->ListCount(); ++row) {
        const std::optional<qint64> id = accountOf(ListDorivori->RowTag(row));
        if (id && canvas->ExcludedDorivori.contains(*id))
            ListDorivori->rows().setCellCheck(row, 0, true);
    }
    ListDorivori->IsLoading = false;
}

void WinExcludedDorivori::CheckBox1_Action() {
    const bool ticked = CheckBox1->isChecked();
    // Rows with no check box in column 0 are passed over, here and in SaveDorivori.
    for (int row = 0; row < ListDorivori->ListCount(); ++row)
        if (ListDorivori->rows().IsCheckable(row, 0))
            ListDorivori->rows().setCellCheck(row, 0, ticked);
}

void WinExcludedDorivori::SaveDorivori() {
    if (!SavedCanvas)
        return;
    // Built afresh, not merged: with 5 and 9 excluded before and only 9 still ticked, the canvas
    // gets {9}; with no ticks it gets an empty list.
    QList<qint64> excluded;
    for (int row = 0; row < ListDorivori->ListCount(); ++row) {
        if (!ListDorivori->rows().IsCheckable(row, 0) || !ListDorivori->rows().CellCheck(row, 0))
            continue;
        if (const std::optional<qint64> id = accountOf(ListDorivori->RowTag(row)))
            excluded.append(*id);
    }
    SavedCanvas->ExcludedDorivori = excluded;
    SavedCanvas->redraw();
}

void WinExcludedDorivori::PushButton1_Action() {
    // The ticks are read before close(), which hands this delete-on-close window over for
    // deletion.
    SaveDorivori();
    close();
}
