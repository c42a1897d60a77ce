#include "controls/ui/OwnedMenu.h"

#include <QMenu>

namespace {

QWidget* nearestWidget(QObject* object) {
    for (; object; object = object->parent())
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget;
    return nullptr;
}

}  // namespace

OwnedMenu::OwnedMenu(QObject* owner) : OwnedMenu(new QMenu(nearestWidget(owner)), owner) {}

OwnedMenu::OwnedMenu(QMenu* made, QObject* owner) : owner_(owner), menu_(made) {
    // An owner with no widget above it still takes its menu along.
    if (owner && !made->parent())
        QObject::connect(owner, &QObject::destroyed, made, &QObject::deleteLater);
}

OwnedMenu::~OwnedMenu() { delete menu_.data(); }
