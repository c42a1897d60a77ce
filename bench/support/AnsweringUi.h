#pragma once

#include "base/UiService.h"

// Every question answered with its default button, as a user pressing
// Return; messages and file choices pass without a word, and the progress
// windows shown are counted.
class AnsweringUi : public UiService {
public:
    void message(const QString&, const QString&) override {}
    int ask(const QString&, const QString&, const QStringList&, int defaultIndex, int) override { return defaultIndex; }
    void beep() override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QStringList&,
                           bool) override {
        return {};
    }
    void showProgress(const QString&, const QString&) override { ++progress; }
    void hideProgress() override {}
    int progress = 0;
};
