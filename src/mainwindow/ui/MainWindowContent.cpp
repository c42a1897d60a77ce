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
    auto it = entries_.find(name);
    if (it == entries_.end())
        return;
    it->anchor.rect = rect;
    it->anchor.reference = size();
    relayout();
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
