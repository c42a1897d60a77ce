#include "controls/ui/TextRoom.h"

#include "controls/ui/EdgeLocks.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QStyleOptionButton>

namespace {

bool placedByHand(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow())
        return false;
    const QLayout* layout = parent->layout();
    return !layout || layout->indexOf(const_cast<QWidget*>(w)) < 0;
}

// The width a caption button needs to show its text whole.
int buttonWidth(const QAbstractButton* button) {
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return button->sizeHint().width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int frame = button->width() - contents.width();
    QString shown = button->text();
    shown.remove(QLatin1Char('&'));
    int need = button->fontMetrics().horizontalAdvance(shown) + 2;
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    return need + frame;
}

void widen(QWidget* w, int need, Qt::Alignment alignment) {
    const int extra = need - w->width();
    if (extra <= 0)
        return;
    QRect frame = w->geometry();
    if (alignment & Qt::AlignRight)
        frame.setLeft(frame.left() - extra);
    else if (alignment & Qt::AlignHCenter)
        frame.adjust(-(extra / 2), 0, extra - extra / 2, 0);
    else
        frame.setRight(frame.right() + extra);
    w->setGeometry(frame);
}

// A control a user clicks or types into: a label grown over it would hide it
// and take its clicks.
bool takesInput(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// The frame a label may grow to, away from its alignment, before it reaches
// a control beside it on its own row or the edge of its parent; a control it
// already touches is left out (a caption drawn on purpose over a box's frame).
QRect labelRoom(const QLabel* label, Qt::Alignment alignment) {
    const QRect frame = label->geometry();
    const QRect inside = label->parentWidget()->contentsRect();
    int left = (alignment & (Qt::AlignRight | Qt::AlignHCenter)) ? std::min(frame.left(), inside.left())
                                                                 : frame.left();
    int right = (alignment & Qt::AlignRight) ? frame.right() : std::max(frame.right(), inside.right());
    for (const QObject* child : label->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == label || other->isHidden() || other->isWindow() || !takesInput(other))
            continue;
        const QRect at = other->geometry();
        if (at.bottom() < frame.top() || at.top() > frame.bottom() || at.intersects(frame))
            continue;
        if (at.left() > frame.right())
            right = std::min(right, at.left() - 1);
        else if (at.right() < frame.left())
            left = std::max(left, at.right() + 1);
    }
    return QRect(QPoint(left, frame.top()), QPoint(right, frame.bottom()));
}

// The whole text of a shortened label as its tooltip: broken into lines no
// wider than a part of the screen, between words where it can and inside a
// word (a long name without spaces) where it must. Every character stays,
// each line break added where the text had none.
QString wrappedTip(const QLabel* label, const QString& whole) {
    const QScreen* screen = label->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 800;
    const int width = std::max(100, std::min(600, screenWidth * 2 / 3));
    QTextLayout layout(whole, QToolTip::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << whole.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// The text this file shortened a label to (the whole is in its tooltip).
const char* const kShortenedTo = "tallymoor-text-room-shortened";

// The lowest row a label may grow down to: above the next control below it
// that it would reach (a label as much as a field), inside its parent.
int bottomRoom(const QLabel* label) {
    const QRect frame = label->geometry();
    int bottom = label->parentWidget()->contentsRect().bottom();
    for (const QObject* child : label->parentWidget()->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == label || other->isHidden() || other->isWindow())
            continue;
        const QRect at = other->geometry();
        if (at.top() > frame.bottom() && at.left() <= frame.right() && at.right() >= frame.left())
            bottom = std::min(bottom, at.top() - 1);
    }
    return bottom;
}

// A wrapped label keeps its text whole: its frame grows down to the lines
// the text takes where nothing lies there; else the text is shortened to
// one line with "...", and the whole is the label's tooltip.
void keepWhole(QLabel* label) {
    const int high = label->heightForWidth(label->width());
    if (high <= label->height())
        return;
    QRect grown = label->geometry();
    grown.setHeight(high);
    if (grown.bottom() <= bottomRoom(label)) {
        label->setGeometry(grown);
        // A label kept at the bottom edge keeps the gap it has now.
        if (EdgeLocks::of(label).bottom)
            EdgeLocks::apply(label, EdgeLocks::of(label));
        return;
    }
    // A glyph's ink may reach a pixel or two past its advance at either end.
    const int room = label->contentsRect().width() - 2 * label->margin() - 4;
    // A label not given its width yet (its page not laid out) would keep
    // nothing of its text: it is fitted once it has one.
    if (room <= label->fontMetrics().horizontalAdvance(QChar(0x2026)))
        return;
    const QString whole = label->text();
    label->setWordWrap(false);
    const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, room);
    label->setProperty(kShortenedTo, shown);
    label->setText(shown);
    label->setToolTip(wrappedTip(label, whole));
}

// A one-line label grows to its text; where a control beside it or its
// parent's edge stops it first, it grows that far and wraps there instead of
// lying over the control, growing down to its lines (keepWhole). A wrapped
// label keeps its text whole the same way.
void fitLabel(QLabel* label) {
    // A text given since this file shortened the last one brings its own
    // tooltip, or none.
    const QVariant shortened = label->property(kShortenedTo);
    if (shortened.isValid() && shortened.toString() != label->text()) {
        label->setProperty(kShortenedTo, QVariant());
        label->setToolTip(QString());
    }
    if (label->wordWrap()) {
        keepWhole(label);
        return;
    }
    const int need = label->sizeHint().width();
    if (need <= label->width())
        return;
    const QRect room = labelRoom(label, label->alignment());
    if (need <= room.width()) {
        widen(label, need, label->alignment());
        return;
    }
    const int extra = room.width() - label->width();
    QRect frame = label->geometry();
    if (label->alignment() & Qt::AlignRight)
        frame.setLeft(room.left());
    else if (label->alignment() & Qt::AlignHCenter)
        frame = QRect(room.left(), frame.top(), room.width(), frame.height());
    else
        frame.setRight(room.right());
    if (extra > 0)
        label->setGeometry(frame);
    label->setWordWrap(true);
    keepWhole(label);
}

class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            TextRoom::fit(w);
            // A window fills its texts as it opens, after its controls were shown.
            if (w->isWindow())
                QMetaObject::invokeMethod(
                    w,
                    [w] {
                        for (QWidget* control : w->findChildren<QWidget*>())
                            TextRoom::fit(control);
                    },
                    Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize && qobject_cast<QLabel*>(w)) {
            // A label given its width after it was shown (by its edge locks,
            // as its page is laid out) takes the room its text needs then.
            if (w->isVisible())
                TextRoom::fit(w);
        } else if (event->type() == QEvent::LayoutRequest) {
            // A control placed by hand asks its parent for room when its text changes.
            for (QObject* child : w->children())
                if (child->isWidgetType())
                    TextRoom::fit(static_cast<QWidget*>(child));
        }
        return false;
    }
};

}  // namespace

namespace TextRoom {

void fit(QWidget* control) {
    if (!placedByHand(control))
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->text().isEmpty() || !(qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button) ||
                                          qobject_cast<QRadioButton*>(button)))
            return;
        widen(button, buttonWidth(button), qobject_cast<QPushButton*>(button) ? Qt::AlignHCenter : Qt::AlignLeft);
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        fitLabel(label);
    }
}

void showPath(QLabel* label, const QString& path) {
    // A glyph's ink may reach a pixel or two past its advance at either end.
    const int margin = label->margin() + 2;
    const QRect room = label->contentsRect().adjusted(margin, label->margin(), -margin, -label->margin());
    const QFontMetrics metrics = label->fontMetrics();
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    // Laid out in a room of any height, a word longer than a line still reaches past it.
    const QRect whole = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, path);
    const bool fits = whole.width() <= room.width() && whole.height() <= room.height();
    label->setText(fits ? path : metrics.elidedText(path, Qt::ElideMiddle, room.width()));
    label->setToolTip(fits ? QString() : wrappedTip(label, path));
}

void install() {
    static ShowWatcher* watcher = new ShowWatcher(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace TextRoom
