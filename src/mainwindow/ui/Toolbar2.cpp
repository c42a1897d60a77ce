#include "mainwindow/ui/Toolbar2.h"

#include <QAction>

Toolbar2::Toolbar2(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("Toolbar21"));
    setMovable(false);
    setFloatable(false);
    auto* item = new QAction(QString(), this);
    item->setObjectName(QStringLiteral("ToolItem1"));
    item->setEnabled(false);
    item->setToolTip(QString());
    addAction(item);
}
