#pragma once

#include "controls/ui/AskingWindow.h"

#include <QDialog>
#include <QPointer>

#include <utility>

// A modal dialog run over a window as that window's child, made on the heap.
// The window may go while the dialog's own event loop runs (a close queued
// earlier, a timer, a refresh that ends it): the dialog then goes with it,
// where one kept on the stack would be freed a second time, and it answers
// as though cancelled. Nothing of the dialog is read once it is gone.
template <typename D>
class ChildDialog {
public:
    template <typename... Args>
    explicit ChildDialog(Args&&... args) : dialog_(new D(std::forward<Args>(args)...)) {}
    ~ChildDialog() { delete dialog_.data(); }
    ChildDialog(const ChildDialog&) = delete;
    ChildDialog& operator=(const ChildDialog&) = delete;

    D* operator->() const { return dialog_; }
    D& operator*() const { return *dialog_; }
    // Accepted, and still there to be read. The window it was run over, and
    // the control in it that had the keys, get them back, its text, caret and
    // selection as they were (a refusal selects it after, where it is asked):
    // where no window manager hands them back (a bare X display), the next
    // keys went nowhere.
    bool exec() {
        const QPointer<QWidget> over = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
        const std::function<void()> keysBack = AskingWindow::keepKeys(false);
        const bool accepted = dialog_->exec() == QDialog::Accepted && dialog_;
        AskingWindow::giveKeysBack(over);
        keysBack();
        return accepted;
    }
    bool isAlive() const { return !dialog_.isNull(); }

private:
    QPointer<D> dialog_;
};
