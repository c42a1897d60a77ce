#include "mainwindow/ui/MainWindowContent.h"

#include "mainwindow/MainWindowFrame.h"

using namespace MainWindowLayout;

MainWindowContent::MainWindowContent(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WinMainContent"));
    setMinimumSize(MainWindowFrame::kMinimumSize);
    setMaximumSize(MainWindowFrame::kMaximumSize);
}

void MainWindowContent::add(const QString& name, QWidget* widget, const QString& container, int, const QRect& design,
                            int locks) {
    widget->setObjectName(name.startsWith(QLatin1String("AccountFilter")) ? QStringLiteral("AccountFilter") : name);
    entries_.insert(name, Entry{widget, container, EdgeAnchor{design, kDesignContent, locks}});
    order_ << name;
}

void MainWindowContent::setPlace(const QString& name, const QRect& rect) {
    if (!entries_.contains(name))
        return;
    placeWithContents(name, rect);
    relayout();
}

void MainWindowContent::placeWithContents(const QString& name, const QRect& rect) {
    const QRect before = place(name);
    Entry& e = entries_[name];
    e.anchor.rect = rect;
    e.anchor.reference = size();
    // What a control contains goes with it: each contained control keeps its
    // distances to the container's edges it is locked to, as it does to the
    // content's when the window is resized.
    for (const QString& inner : std::as_const(order_)) {
        const Entry i = entries_.value(inner);
        if (i.container != name)
            continue;
        const EdgeAnchor inside{place(inner).translated(-before.topLeft()), before.size(), i.anchor.locks};
        placeWithContents(inner, inside.at(rect.size()).translated(rect.topLeft()));
    }
}

QRect MainWindowContent::place(const QString& name) const {
    auto it = entries_.constFind(name);
    return it == entries_.cend() ? QRect() : it->anchor.at(size());
}

void MainWindowContent::relayout() {
    for (const QString& name : std::as_const(order_)) {
        const Entry& e = entries_[name];
        QRect r = e.anchor.at(size());
        // Places are in content coordinates; a contained control's widget is
        // placed relative to its container.
        if (!e.container.isEmpty())
            r.translate(-place(e.container).topLeft());
        e.widget->setGeometry(r);
    }
}

void MainWindowContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}
