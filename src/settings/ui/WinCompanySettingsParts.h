#pragma once

// What the company settings window's own files share: the page geometry, the
// text lookup, the loading flag's scope and the smallest control helpers.

#include "base/localizations.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace {

// The page panel's left edge in the window: page controls are placed in the
// page's own coordinates, so a window x of 209 is 23 on the page.
constexpr int kPanelLeft = 186;
constexpr int kLeft = 209 - kPanelLeft;
constexpr int kRight = 571 - kPanelLeft;
constexpr int kPageWidth = 672;
constexpr int kFullHeight = 574;
constexpr int kSettingsHeight = 506;

inline QString L(const QString& text) {
    return localizations::getlocalstring(text);
}

// Sets IsLoading for a scope and clears it on every way out, so that a
// failure part-way never leaves the controls storing nothing.
class LoadingScope {
public:
    explicit LoadingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~LoadingScope() { flag_ = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& flag_;
};

template <class T>
T* named(T* control, const QString& name, int x, int y, int w, int h) {
    control->setObjectName(name);
    control->setGeometry(x, y, w, h);
    return control;
}

inline void coloured(QWidget* w, int r, int g, int b) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, QColor(r, g, b));
    w->setPalette(palette);
}

}  // namespace
