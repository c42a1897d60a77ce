/*
 * Stacks the shared menu bar, if there is one, over a new content widget in a layout without
 * margins or gaps.
 */
#include "controls/ui/DocumentWindowLayout.h"

#include "controls/ui/AppMenuBar.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace DocumentWindowLayout {

QWidget* contentUnderMenuBar(QWidget* window, QSize designSize, int& menuHeight) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (AppMenuBar* menus = AppMenuBar::shared())
        layout->setMenuBar(menus->makeMenuBar(window));
    auto* content = new QWidget(window);
    content->resize(designSize);
    layout->addWidget(content);
    // The size hint is used because the layout has not yet run, so the bar's actual height is not
    // settled.
    menuHeight = layout->menuBar() ? layout->menuBar()->sizeHint().height() : 0;
    return content;
}

}  // namespace DocumentWindowLayout
