#pragma once

#include "controls/CommandRouter.h"

#include <QComboBox>
#include <QPointer>

class LBTransactionViewer;

// The register's Payee and Account cell editor: an editable list of people
// or accounts. The cell takes the entry the typed text begins (or the entry
// picked from the list, by its own ID), else the typed text with -1.
class TRNSComboEditor : public QComboBox, public CommandTarget {
    Q_OBJECT
public:
    explicit TRNSComboEditor(QWidget* parent = nullptr);

    QPointer<LBTransactionViewer> mylisttrns;
    bool loadingme = false;
    bool Editable = true;
    qint64 lastClickTicks = 0;
    quint64 lastClickPresses = 0;  // the presses read by then
    int itemtype = 0;  // 1 people, 0 accounts
    // The cell the editor was last opened for: what it says reaches that
    // cell only, however late Qt reports it (the box settles its text when
    // the focus leaves it, after a key has moved the edit on).
    int column = -1;

    // The entry the text chooses: false for empty text or no entry, and then
    // id and name are left alone.
    bool findrowfromname(qint64& id, QString& name) const;
    void DoConfirmInput();
    void TellDeleteTransaction();
    void DoubleClick();
    void TextChanged();

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A press: answers whether it is swallowed.
    bool pressed();
    bool key(QKeyEvent* event);
};
