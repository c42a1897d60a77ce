#pragma once

#include "controls/ui/OpensOnce.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVariantList>

#include <functional>

// Controls that pass their design-time texts through the text lookup once,
// when they open. Caption controls look their caption up before raising
// Open, so the owner's Open already sees the looked-up caption.

class LocalizedBevelButton : public QToolButton, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedBevelButton(QWidget* parent = nullptr);
    QVariantList myrowtags;  // per-row values kept for owners
    std::function<void()> Open;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

class LocalizedCheckBox : public QCheckBox, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedCheckBox(QWidget* parent = nullptr);
    explicit LocalizedCheckBox(const QString& caption, QWidget* parent = nullptr);
    std::function<void()> Open;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

class LocalizedGroupBox : public QGroupBox, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedGroupBox(QWidget* parent = nullptr);
    explicit LocalizedGroupBox(const QString& caption, QWidget* parent = nullptr);
    std::function<void()> Open;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

class LocalizedPushButton : public QPushButton, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedPushButton(QWidget* parent = nullptr);
    explicit LocalizedPushButton(const QString& caption, QWidget* parent = nullptr);
    std::function<void()> Open;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

class LocalizedRadioButton : public QRadioButton, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedRadioButton(QWidget* parent = nullptr);
    explicit LocalizedRadioButton(const QString& caption, QWidget* parent = nullptr);
    std::function<void()> Open;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

// A label. Raises Open first and then looks its text up by the colon rule,
// so a text the owner sets in Open is shown looked up.
class LocalizedStaticText : public QLabel, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedStaticText(QWidget* parent = nullptr);
    explicit LocalizedStaticText(const QString& text, QWidget* parent = nullptr);
    bool DoManual = false;  // true: the text is not looked up at open
    std::function<void()> Open;

    // Shows the text looked up by the colon rule, whatever DoManual says.
    void SetText(const QString& text);

protected:
    void openEvent() override;
    virtual void raiseOpen();
    void showEvent(QShowEvent* event) override;
};

// A pop-up menu. At open its rows are looked up in place, the selection kept
// and no Change raised for it; then Open is raised, and a selection made
// there raises Change as usual.
class LocalizedPopupMenu : public QComboBox, public OpensOnce {
    Q_OBJECT
public:
    explicit LocalizedPopupMenu(QWidget* parent = nullptr);
    bool localizing = false;  // true only while open re-fills the rows
    std::function<void()> Open;
    std::function<void()> Change;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    virtual void raiseChange();
    void showEvent(QShowEvent* event) override;

private:
    void onFrameworkChange();
};
