#pragma once

// The one-time open event of a control or window: it runs once, after the
// layout is built and before the first show. A window opens its controls
// (in layout order) before itself; a control on a plain window opens when it
// is first shown. Owners and tests may call ensureOpened() early.
class OpensOnce {
public:
    virtual ~OpensOnce() = default;
    void ensureOpened() {
        if (opened_)
            return;
        opened_ = true;
        openEvent();
    }
    bool isOpened() const { return opened_; }

protected:
    virtual void openEvent() = 0;

private:
    bool opened_ = false;
};
