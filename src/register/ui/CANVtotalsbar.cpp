/*
 * Draws the strip of account totals, starts their computation on a worker and takes over the
 * results. The first paint or a forced LoadTotals marks the bar as loading, gives the worker its
 * own copy of the account and kinds, and starts a polling timer. Once the worker has finished, the
 * timer copies its texts into the bar, clears the loading mark and repaints. A choice in the
 * pop-up changes one field's kind, reloads and then stores the kinds. MyAccountFor ties the steps
 * together: kinds are read and written for it, and results for another account are not taken over.
 */
#include "register/ui/CANVtotalsbar.h"

#include "base/FileFailureTexts.h"
#include "base/RunState.h"
#include "controls/LayoutFont.h"
#include "controls/ui/OwnedMenu.h"
#include "base/localizations.h"
#include "register/TotalsBarLayout.h"
#include "register/TotalsBarStore.h"
#include "data/ModPrefs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kBackground(241, 240, 242);
const QColor kBorder(184, 184, 184);
const QColor kNameColor(100, 100, 100);
}  // namespace

// ---- the timer --------------------------------------------------------------------------

TIMERCanvTotalsBar::TIMERCanvTotalsBar(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
}

void TIMERCanvTotalsBar::Event_Action() {
    // Checked ahead of the pointers, so that polling ends here without touching the worker or the
    // bar.
    if (!RunState::instance().HASOPENEDMAINWIN) {
        stop();
        return;
    }
    // An unfinished worker leaves the timer running, and the next tick looks again.
    if (!MyThread || !MyCanvas || !MyThread->hasFinished)
        return;
    // Lowering the flag makes a finished pass count once, even when its result is then passed
    // over.
    MyThread->hasFinished = false;
    CANVtotalsbar& bar = *MyCanvas;
    if (MyThread->MyAccountFor != bar.MyAccountFor) {
        // Another account's totals are never shown under this one: the
        // computation forced for the new account brings its own. A cleared
        // bar has nothing to wait for and loses its loading look.
        if (bar.MyAccountFor != 0)
            return;
        bar.IsLoading = false;
    } else {
        bar.IsLoading = false;
        bar.couldNotBeRead = MyThread->couldNotBeRead;
        bar.MyCalculatedTotals = MyThread->MyCalculatedTotals;
        bar.MyCalculatedTotals.resize(TotalsBarLayout::kPositions);
    }
    bar.repaint();
    if (bar.myProgressWheel)
        bar.myProgressWheel->setVisible(false);
    // Nothing more comes from this pass; the next start makes a new timer.
    stop();
}

// ---- the bar ----------------------------------------------------------------------------

std::function<QAction*(QMenu&, const QPoint&)> CANVtotalsbar::popUpMenu = [](QMenu& menu, const QPoint& at) {
    return menu.exec(at);
};

CANVtotalsbar::CANVtotalsbar(QWidget* parent)
    : QWidget(parent),
      MyTotalTypes(TotalsBarLayout::kPositions, 0),
      MyCalculatedTotals(TotalsBarLayout::kPositions) {
    setObjectName(QStringLiteral("CanvTotals"));
    setFocusPolicy(Qt::NoFocus);
}

CANVtotalsbar::~CANVtotalsbar() {
    // The timer holds a bare pointer to the worker. Left to QObject's child cleanup it would
    // outlive myThr, because members are destroyed before the base class deletes its children.
    delete MyTimer;
    MyTimer = nullptr;
}

void CANVtotalsbar::openEvent() {
    // Emptied first so that filling it again cannot append a second set: a name's index has to
    // stay its kind code.
    ItemTypeDescriptions.clear();
    for (const QString& name : TotalsBarLayout::kindNames())
        ItemTypeDescriptions << localizations::getlocalstring(name);
    if (Open)
        Open();
}

void CANVtotalsbar::showEvent(QShowEvent* event) {
    ensureOpened();
    QWidget::showEvent(event);
}

void CANVtotalsbar::repaintNow() {
    if (painting_)
        update();
    else
        repaint();
}

void CANVtotalsbar::paintEvent(QPaintEvent*) {
    QPainter g(this);
    // LoadTotals may ask for a repaint during this paint. The flag turns that into a queued
    // update(), since repaint() here would recurse.
    painting_ = true;
    drawall(g);
    painting_ = false;
}

void CANVtotalsbar::drawall(QPainter& g) {
    if (!HasUpdated) {
        LoadTotals(false);
        HasUpdated = true;
    }
    CreateMyDrawPict(g);
}

void CANVtotalsbar::CreateMyDrawPict(QPainter& g) {
    const int w = width();
    const int h = height();
    g.fillRect(QRect(0, 0, w, h), kBackground);
    g.setPen(kBorder);
    g.drawLine(0, 0, w, 0);
    g.drawLine(0, 0, 0, h);
    if (MyAccountFor == 0 || IsLoading)
        return;
    // Tested after IsLoading, so an earlier pass's failure is not shown while a new pass runs.
    if (couldNotBeRead) {
        g.setFont(LayoutFont::font(TotalsBarLayout::kTotalPixels));
        g.setPen(kNameColor);
        g.drawText(QRect(TotalsBarLayout::kTextLeft, 0, w - TotalsBarLayout::kTextLeft, h),
                   Qt::AlignLeft | Qt::AlignVCenter, FileFailureTexts::figuresNotReadText());
        return;
    }
    const QVector<int> separators = TotalsBarLayout::separators(w);
    for (const int x : separators) {
        g.setPen(kBorder);
        g.drawLine(x, 0, x, h);
    }
    const int shown = FieldsVisible();
    for (int i = 0; i < shown; ++i) {
        // Field 2 starts at x = 300, and its texts at 304.
        const int x = TotalsBarLayout::kFieldWidth * i;
        const int kind = MyTotalTypes.value(i, 0);
        g.setFont(LayoutFont::font(TotalsBarLayout::kNamePixels));
        g.setPen(kNameColor);
        g.drawText(QPointF(x + TotalsBarLayout::kTextLeft, TotalsBarLayout::kNameBaseline),
                   ItemTypeDescriptions.value(kind));
        g.setFont(LayoutFont::font(TotalsBarLayout::kTotalPixels));
        g.setPen(Qt::black);
        g.drawText(QPointF(x + TotalsBarLayout::kTextLeft, TotalsBarLayout::kTotalBaseline),
                   MyCalculatedTotals.value(i));
    }
}

int CANVtotalsbar::FieldsVisible() const { return TotalsBarLayout::fieldsVisible(width()); }

void CANVtotalsbar::LoadTotals(bool force) {
    if (!IsLoading) {
        IsLoading = true;
        repaintNow();
    }
    const int n = FieldsVisible();
    // With 3 fields loaded, a width showing 5 starts a new pass, while one showing 2 does not
    // unless forced.
    if (totalsloaded < n || force) {
        StartThreadedLoad(n);
        totalsloaded = n;
    }
}

void CANVtotalsbar::StartThreadedLoad(int fieldCount) {
    if (!myThr)
        myThr = std::make_unique<THRCanvTotalsBar>();
    // The previous pass is ended before the inputs below are overwritten, as the same worker
    // object is used again.
    myThr->Kill();
    myThr->fieldsvishere = std::clamp(fieldCount, 0, TotalsBarLayout::kMaxFields);
    myThr->MyAccountFor = MyAccountFor;
    myThr->MyTotalTypes = MyTotalTypes;
    myThr->includeSubAccountTotals = ModPrefs::IncludeSubAccountTotalsinTicker;
    // A start can come from under the old timer's own tick (its repaint):
    // the old one is stopped now and goes once its tick is over.
    if (MyTimer) {
        MyTimer->stop();
        MyTimer->deleteLater();
    }
    MyTimer = new TIMERCanvTotalsBar(this);
    MyTimer->MyThread = myThr.get();
    MyTimer->MyCanvas = this;
    MyTimer->start();
    myThr->Run();
}

void CANVtotalsbar::mousePressEvent(QMouseEvent* event) {
    if (MyAccountFor != 0)
        showpopupfor(int(event->position().x()));
    event->accept();
}

void CANVtotalsbar::showpopupfor(int x) {
    ensureOpened();
    const int field = TotalsBarLayout::fieldAt(x);
    // Ctrl+W closes the bar's window while the menu is up: the menu goes
    // with it, and nothing of the bar is touched after.
    OwnedMenu menu(this);
    for (int k = 0; k < ItemTypeDescriptions.size(); ++k) {
        QAction* item = menu->addAction(ItemTypeDescriptions.at(k));
        // The kind code travels with the action, so the choice does not depend on the translated
        // text.
        item->setData(k);
        item->setCheckable(true);
        item->setChecked(k == MyTotalTypes.value(field));
    }
    QAction* chosen = popUpMenu(*menu, QCursor::pos());
    // The menu's life is tested first: if it went with its window, neither chosen nor the bar's
    // members may be used.
    if (!menu.isAlive() || !chosen)
        return;
    bool ok = false;
    const int kind = chosen->data().toInt(&ok);
    if (!ok || kind < 0 || kind >= TotalsBarLayout::kKindCount)
        return;
    MyTotalTypes[field] = kind;
    // Forced, because the number of fields is unchanged and an unforced call would start nothing.
    LoadTotals(true);
    repaintNow();
    SaveFieldsToAccount();
}

void CANVtotalsbar::ClearStuff() {
    MyCalculatedTotals.fill(QString(), TotalsBarLayout::kPositions);
    couldNotBeRead = false;
    MyAccountFor = 0;
    repaintNow();
}

bool CANVtotalsbar::SaveFieldsToAccount() { return TotalsBarStore::SaveFieldsToAccount(MyAccountFor, MyTotalTypes); }

// MyAccountFor must already be the new account, as LoadAccount in the register sets it just before
// this call.
void CANVtotalsbar::LoadFieldsFromAccount() { MyTotalTypes = TotalsBarStore::LoadFieldsFromAccount(MyAccountFor); }
