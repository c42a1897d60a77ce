#pragma once

#include "controls/ui/OpensOnce.h"

#include <QComboBox>
#include <QPointer>
#include <QTimer>

#include <functional>

class B11ComboBox;

// Chooses the completed row once more, a tenth of a second after the text
// edit that completed it is over.
class B11ComboTimer : public QTimer {
    Q_OBJECT
public:
    explicit B11ComboTimer(QObject* parent = nullptr);
    QPointer<B11ComboBox> MyBox;
    qint64 theNewIndex = 0;

protected:
    virtual void Event_Action();
};

// An editable combo box that completes what is typed from its own rows
// while the typed text starts one: the completed part is selected so typing
// on replaces it, and text that starts no row is kept as typed with no row
// chosen. Return or Enter
// chooses the row equal to the text; Delete or Backspace empties the field.
// Change reaches the owner only when the chosen row really changes.
class B11ComboBox : public QComboBox, public OpensOnce {
    Q_OBJECT
public:
    explicit B11ComboBox(QWidget* parent = nullptr);

    QPointer<B11ComboTimer> MyUpdateTimer;
    qint64 LastListIndex = -1;
    bool AutoComplete = true;  // the automatic completion setting

    QString text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }

    std::function<void()> TextChanged;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> Open;
    std::function<void()> Change;

protected:
    void openEvent() override;
    virtual void Event_TextChanged();
    virtual bool Event_KeyDown(const QString& key);
    virtual void Event_Change();

    virtual void raiseTextChanged();
    virtual bool raiseKeyDown(const QString& key);
    virtual void raiseOpen();
    virtual void raiseChange();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList rowTexts() const;
    void chooseRow(int row);
    // No row chosen any more, the typed text and caret left as they are.
    void forgetChosenRow();
    bool completing_ = false;
};
