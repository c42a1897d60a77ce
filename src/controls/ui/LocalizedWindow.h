#pragma once

#include "controls/ui/OpensOnce.h"

#include <QDialog>

#include <functional>

// The base of the program's windows. At open a sheet first closes the
// floating windows (the month calendar), then the title passes through the
// text lookup, then Open is raised. Escape closes a sheet; in other windows
// it reaches KeyDown like any key.
class LocalizedWindow : public QDialog, public OpensOnce {
    Q_OBJECT
public:
    // The window frame kinds the program's layouts give.
    enum Frame { Document = 0, MovableModal = 1, ModalDialog = 2, Floating = 3, GlobalFloating = 7, Sheet = 8 };

    explicit LocalizedWindow(QWidget* parent = nullptr, Frame frame = Document);

    Frame frame() const { return frame_; }
    // Sets the kind: a sheet is window-modal over its parent, modal kinds are
    // application-modal, floating kinds are tool windows.
    void setFrame(Frame frame);

    // Moves the window to the middle of the main screen (its full size, menu
    // bar and dock included), truncating toward zero.
    void centerme();

    std::function<void()> Open;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void(int x, int y)> MouseMove;

    // Whether a top-level widget is a floating window a sheet closes.
    static bool isFloating(const QWidget* window);
    // Shows a window in front of the others, out of the Dock if minimised,
    // and usable over a modal window running: what opening an already open
    // shared window does.
    static void bringForward(QWidget* window);
    // The same for a window the program opens by itself, not the user (a
    // companion's reply, an update offer, the recurring items due), by
    // `show` when given. It opens only once the user is free: no refusal
    // pending, no message up, no value being typed (EditUnderway), and for
    // a sheet no field of the window it covers having the keys. It does not
    // take the keys from a field or a message (AskingWindow::showUnasked),
    // and once closed gives them back, as they were, to where they were when
    // it opened if it has them then.
    static void bringForwardUnasked(LocalizedWindow* window, const std::function<void()>& show = {});
    // Whether the user is in the middle of something no window the program
    // opens by itself may come over: a refusal waiting for its answer, a
    // message or question up, a value being typed in any field.
    static bool userBusyAnywhere();
    // Runs `then` once the user is free of all that (at once when free now),
    // looking again as a window bringing itself forward does, while `owner`
    // lives. It runs whatever company is open by then.
    static void whenUserFree(QObject* owner, const std::function<void()>& then);

    // Showing keeps the field the window gave the focus to, or, when it
    // gave none, puts it in the first field of its Tab order: Qt would
    // otherwise start on a button or a tab bar, which takes no typing.
    // A modal window (a sheet too) gives the keys back, as it hides, to the
    // field and window that had them when it showed, however it closes (OK,
    // Cancel, Escape, the window manager): where no window manager hands
    // them back, none had them and the next keys were lost. A document
    // window does the same when it has the keys as it closes, with the
    // field's text, caret and selection as they were.
    void setVisible(bool visible) override;

protected:
    void openEvent() override;
    virtual void raiseOpen();
    virtual bool raiseKeyDown(const QString& key);
    virtual void raiseMouseMove(int x, int y);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Frame frame_;
    std::function<void()> keysBack_;
    // Opened by the program itself (bringForwardUnasked), until it closes.
    bool unasked_ = false;
};
