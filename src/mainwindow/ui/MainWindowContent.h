#pragma once

#include "mainwindow/MainWindowLayout.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

// The content area of the main window: places every control of the layout
// by its edge locks whenever its size changes.
class MainWindowContent : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowContent(QWidget* parent = nullptr);
    void add(const QString& name, QWidget* widget, const QString& container, int page, const QRect& designRect,
             int locks);
    // Moves a control to a new place at the current size; its locks stay.
    // The controls it contains go with it and follow their locks to its
    // edges.
    void setPlace(const QString& name, const QRect& rect);
    QRect place(const QString& name) const;  // in content coordinates
    void relayout();
    QWidget* widget(const QString& name) const { return entries_.value(name).widget; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWithContents(const QString& name, const QRect& rect);

    struct Entry {
        QWidget* widget = nullptr;
        QString container;
        MainWindowLayout::EdgeAnchor anchor;
    };
    QHash<QString, Entry> entries_;
    QStringList order_;
};
