#include "mainwindow/ui/RecurringItemsPage.h"

#include "base/EditorOpeners.h"
#include "controls/LayoutFont.h"
#include "base/FailureLog.h"
#include "controls/ControlKeys.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/alternatelistbox.h"
#include "data/LedgerRemovals.h"
#include "data/RecurringDue.h"
#include "mainwindow/RecurringPageRows.h"
#include "mainwindow/ui/WinMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {
constexpr int kRecurringPage = 2;
constexpr int kNextRecur = 4;
constexpr int kAmount = 5;
}  // namespace

RecurringItemsPage::RecurringItemsPage(WinMain& window) : QObject(&window), w_(window) {
    setObjectName(QStringLiteral("RecurringItemsPage"));
    alternatelistbox* list = w_.LBRecurringItems;
    list->Open = [this] { LBRecurringItems_Open(); };
    list->DoubleClick = [this] { LBRecurringItems_DoubleClick(); };
    list->KeyDown = [this](const QString& key) { return LBRecurringItems_KeyDown(key); };
    connect(w_.PBReviewPendingRecur, &QPushButton::clicked, this, [this] { PBReviewPendingRecur_Action(); });
    connect(w_.BTNRecurAdd, &QPushButton::clicked, this, [this] { BTNRecurAdd_Action(); });
    connect(w_.BTNRecurDelete, &QPushButton::clicked, this, [this] { BTNRecurDelete_Action(); });
    w_.CanvRecurringBack->installEventFilter(this);
    w_.CanvRecurringBottom->installEventFilter(this);
    // A main window has no default button: Return reaches the review button
    // while this page is shown.
    w_.installEventFilter(this);
}

RecurringItemsPage* RecurringItemsPage::of(const WinMain& window) {
    return window.findChild<RecurringItemsPage*>(QStringLiteral("RecurringItemsPage"), Qt::FindDirectChildrenOnly);
}

void RecurringItemsPage::LBRecurringItems_Open() {
    alternatelistbox* list = w_.LBRecurringItems;
    list->opensequence();
    list->setColumnAlignment(kNextRecur, Qt::AlignHCenter);
    list->setColumnAlignment(kAmount, Qt::AlignRight);
    list->sorting.numberarray[kAmount] = true;
    list->sorting.datearray[kNextRecur] = true;
    list->setColumnAlignmentOffset(0, 4);
}

void RecurringItemsPage::IRFLoadRecurringItems() {
    alternatelistbox* list = w_.LBRecurringItems;
    // The sort rules belong to the list's opening, which a hidden page has
    // not had yet.
    list->ensureOpened();
    try {
        list->DeleteAllRows();
        RecurringPageRows::load([list](const RecurringPageRows::Row& row) {
            list->AddRow(row.cells);
            list->setCellTag(list->LastIndex(), 0, row.id);
        });
        const RecurringPageRows::CountState state =
            RecurringPageRows::countState(ModDataDoers::CheckForRecurred(false, true));
        w_.PBReviewPendingRecur->setEnabled(state.reviewEnabled);
        w_.STRecurExplain->setText(state.explain);
        QPalette p = w_.STRecurExplain->palette();
        p.setColor(QPalette::WindowText, state.explainColor);
        w_.STRecurExplain->setPalette(p);
        w_.STRecurExplain->setVisible(state.explainVisible);
        w_.setCachedRecurringCount(state.count);
        w_.PBReviewPendingRecur->setText(state.reviewCaption);
        if (list->SortedColumn() == -1) {
            list->setSortedColumn(kNextRecur);
            list->setSortAscending(true);
        }
        list->Sort();
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcMainWindow(), "WinMain::IRFLoadRecurringItems", e);
    }
}

void RecurringItemsPage::LBRecurringItems_DoubleClick() {
    const int row = w_.LBRecurringItems->ListIndex();
    if (row >= 0)
        Globals::EditRecurringTransaction(w_.LBRecurringItems->CellTag(row, 0));
}

bool RecurringItemsPage::LBRecurringItems_KeyDown(const QString& key) {
    const int code = ControlKeys::code(key);
    if (code == ControlKeys::Backspace.unicode() || code == ControlKeys::Delete.unicode())
        BTNRecurDelete_Action();
    return false;
}

void RecurringItemsPage::PBReviewPendingRecur_Action() { ModDataDoers::CheckForRecurred(true, true); }

void RecurringItemsPage::BTNRecurAdd_Action() { Globals::EditRecurringTransaction(-1); }

void RecurringItemsPage::BTNRecurDelete_Action() {
    const int row = w_.LBRecurringItems->ListIndex();
    if (row < 0)
        return;
    const qint64 id = w_.LBRecurringItems->CellTag(row, 0).toLongLong();
    if (Globals::TryDeleteRecurringTransaction(id))
        w_.IRFLoadRecurringItems();
}

bool RecurringItemsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (watched == w_.CanvRecurringBack) {
            paintBack();
            return true;
        }
        if (watched == w_.CanvRecurringBottom) {
            paintBottom();
            return true;
        }
    }
    if (watched == &w_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            w_.PagePanel1->currentIndex() == kRecurringPage && w_.PBReviewPendingRecur->isEnabled()) {
            w_.PBReviewPendingRecur->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void RecurringItemsPage::paintBack() {
    QWidget* canvas = w_.CanvRecurringBack;
    QPainter g(canvas);
    const int w = canvas->width();
    const int h = canvas->height();
    g.fillRect(0, 0, w, h, QColor(255, 255, 255));
    g.setPen(QColor(210, 210, 210));
    g.drawLine(0, 0, 0, h);
    g.fillRect(1, h - 34, w, 34, QColor(239, 239, 239));
    g.setPen(QColor(210, 210, 210));
    g.drawLine(0, h - 34, w, h - 34);
    g.setFont(LayoutFont::font(14));
    g.setPen(QColor(145, 145, 145));
    GraphicsExtras::DrawAlignedTextWithinBounds(g, QStringLiteral("Scheduled Recurring Items"), 6, h - 10, w - 12,
                                                QStringLiteral("left"), QString(), false, 0);
}

void RecurringItemsPage::paintBottom() {
    QWidget* canvas = w_.CanvRecurringBottom;
    QPainter g(canvas);
    g.fillRect(QRect(QPoint(0, 0), w_.size()), QColor(241, 240, 242));
    g.setPen(QColor(184, 184, 184));
    g.drawLine(0, 0, canvas->width(), 0);
    g.drawLine(0, 0, 0, canvas->height());
}
