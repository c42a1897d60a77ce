#pragma once

#include "controls/ui/LocalizedWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The company password prompt. A new window for every check; DoModal answers
// whether the user typed the stored password. While it is open the
// application is locked (AppCore::ISLOCKED). It has no close box and Escape
// does nothing; a window-manager close counts as Cancel.
class WinPasswordEntry : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinPasswordEntry(QWidget* parent = nullptr);

    bool DoModal(const QString& password);

    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QLabel* Label1() const { return label1_; }
    QLineEdit* TextField1() const { return textField1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Canvas1() const { return canvas1_; }
    // The laid-out controls, below the menu bar.
    QWidget* content() const { return content_; }

    bool MyReturn = false;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void raiseOpen() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ok();
    void cancel();

    QString matchThis_;
    QWidget* content_;
    QPushButton* pushButton1_;
    QPushButton* pushButton2_;
    QLabel* label1_;
    QLineEdit* textField1_;
    QLabel* label2_;
    QLabel* canvas1_;
};
