/*
 * Holds a control at its distance from the parent's edges through a keeper object, a child of the
 * control that filters the parent's events. The gaps are measured once, when apply() creates the
 * keeper, and used again at each resize of the parent. of() finds the keeper by its object name to
 * read the locks back.
 */
#include "controls/ui/EdgeLocks.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kKeeperName = "tallymoor-edge-keeper";

// Watches the parent's resizes on behalf of one control.
class EdgeKeeper : public QObject {
public:
    EdgeKeeper(QWidget* control, const EdgeLocks& locks) : QObject(control), control_(control), locks_(locks) {
        setObjectName(QLatin1String(kKeeperName));
        QWidget* parent = control->parentWidget();
        const QRect g = control->geometry();
        // A control at x 300, 80 wide, in a parent 400 wide has a right gap of 20. Both must have
        // their intended geometry by now.
        rightGap_ = parent->width() - (g.x() + g.width());
        bottomGap_ = parent->height() - (g.y() + g.height());
        parent->installEventFilter(this);
    }
    EdgeLocks locks() const { return locks_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the control moves to another parent, resizes of the old one no longer match and
        // are ignored.
        if (event->type() == QEvent::Resize && control_ && watched == control_->parentWidget())
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow() {
        const QWidget* parent = control_->parentWidget();
        QRect g = control_->geometry();
        // If that parent grows to 500, a control locked on both sides becomes 500 - 20 - 300 = 180
        // wide; locked right only, it keeps its width and moves to 400. Without the right lock
        // nothing changes horizontally.
        if (locks_.right) {
            if (locks_.left)
                g.setWidth(parent->width() - rightGap_ - g.x());
            else
                g.moveLeft(parent->width() - rightGap_ - g.width());
        }
        if (locks_.bottom) {
            if (locks_.top)
                g.setHeight(parent->height() - bottomGap_ - g.y());
            else
                g.moveTop(parent->height() - bottomGap_ - g.height());
        }
        control_->setGeometry(g);
    }

    QPointer<QWidget> control_;
    EdgeLocks locks_;
    int rightGap_ = 0;
    int bottomGap_ = 0;
};

EdgeKeeper* keeperOf(const QWidget* control) {
    // Found by name: the keeper has no meta-object of its own to cast by.
    QObject* found = control ? control->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly)
                             : nullptr;
    // The cast is unchecked, so no other direct child of a control may bear the keeper's name.
    return static_cast<EdgeKeeper*>(found);
}

}  // namespace

void EdgeLocks::apply(QWidget* control, const EdgeLocks& locks) {
    if (!control || !control->parentWidget())
        return;
    // The old keeper goes first, and its event filter with it; otherwise two would set the
    // geometry on every resize.
    delete keeperOf(control);
    new EdgeKeeper(control, locks);
}

EdgeLocks EdgeLocks::of(const QWidget* control) {
    const EdgeKeeper* keeper = keeperOf(control);
    return keeper ? keeper->locks() : EdgeLocks{};
}
