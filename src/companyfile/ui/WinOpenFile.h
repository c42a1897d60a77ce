#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

// The sandboxed edition's open window: lists the company and backup files of
// the data folder and opens the one picked. One shared instance, made afresh
// after it has closed; the Open command shows it without waiting.
class WinOpenFile : public QDialog {
    Q_OBJECT
public:
    explicit WinOpenFile(QWidget* parent = nullptr);
    ~WinOpenFile() override;

    static WinOpenFile* showShared();
    static WinOpenFile* shared();  // the open instance, or null

    // The opening roads the buttons take, AppCore's own (the application
    // fills them): a new company, another file, or the picked file with
    // the open-file windows kept; an empty one does nothing.
    struct Roads {
        std::function<void()> DoNewCompany;
        std::function<void()> SelectFileToOpen;
        std::function<void(const QString& file)> SwitchToFile;
    };
    static Roads& roads();

    void LoadList();
    void TryOpen();

    QTreeWidget* LBFiles() const { return lbFiles_; }
    QPushButton* BTNOpen() const { return btnOpen_; }
    QPushButton* BTNCancel() const { return btnCancel_; }
    QPushButton* BTNNew() const { return btnNew_; }
    QPushButton* BTNOther() const { return btnOther_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void fitColumns();

    QTreeWidget* lbFiles_;
    QPushButton* btnOpen_;
    QPushButton* btnCancel_;
    QPushButton* btnNew_;
    QPushButton* btnOther_;
};
