#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "mainwindow/UpdateCheck.h"

class LocalizedCheckBox;
class LocalizedPushButton;
class QLabel;
class ReleaseNotesView;

// Tells the user that the maker's site offers another version of Tallymoor,
// shows its release notes and offers the download. One shared instance,
// destroyed on close; a further offer refills the open one.
class winupdate : public LocalizedWindow {
    Q_OBJECT
public:
    // First line of the warning shown when the offered major version is not
    // the running one; lines are separated by CR.
    static constexpr const char* kWarningText =
        "This is a new major version of Tallymoor.\rPlease check our website for more information.";

    explicit winupdate(QWidget* parent = nullptr);
    ~winupdate() override;

    static winupdate* shared();  // the open window, or null
    // Shows the shared window (made when none is open) and fills it with the
    // offer: headline, the warning when the major version differs (never
    // hidden again in this window), and the release notes.
    static winupdate* showOffer(const UpdateCheck::Announcement& offer);

    void Event_Open();
    void Event_Activate();
    void CheckBox1_Action();
    void PushButton1_Action();  // Download
    void PushButton2_Action();  // Later

    bool loadingsyncingrightnow = false;

    QWidget* Canvas1;
    QLabel* StaticText2;
    QLabel* StaticText1;
    QLabel* warningtext;
    ReleaseNotesView* HTMLViewer1;
    LocalizedCheckBox* CheckBox1;
    LocalizedPushButton* PushButton2;
    LocalizedPushButton* PushButton1;

protected:
    void changeEvent(QEvent* event) override;
};
