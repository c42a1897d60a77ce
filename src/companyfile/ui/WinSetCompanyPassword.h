#pragma once

#include "controls/ui/LocalizedWindow.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Sets, changes or removes the company password. One shared instance at a
// time, discarded when it closes. No close box; Escape does nothing; a
// window-manager close counts as Cancel.
class WinSetCompanyPassword : public LocalizedWindow {
    Q_OBJECT
public:
    explicit WinSetCompanyPassword(QWidget* parent = nullptr);
    ~WinSetCompanyPassword() override;

    // App.SetCompanyPassword: shows the shared instance modally.
    static void SetCompanyPassword();
    static WinSetCompanyPassword* shared();  // the open instance, or null

    void SetupStuff();

    QString toMatch;
    bool hasSetup = false;

    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* TextField1() const { return textField1_; }
    QLabel* Label5() const { return label5_; }
    QLabel* Label3() const { return label3_; }
    QLineEdit* TextField2() const { return textField2_; }
    QLabel* Label4() const { return label4_; }
    QLineEdit* TextField3() const { return textField3_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void activate();
    void ok();

    QLabel* label1_;
    QPushButton* pushButton1_;
    QPushButton* pushButton2_;
    QLabel* label2_;
    QLineEdit* textField1_;
    QFrame* separator1_;
    QLabel* label3_;
    QLineEdit* textField2_;
    QLabel* label4_;
    QLineEdit* textField3_;
    QLabel* label5_;
    QFrame* separator2_;
};
