#pragma once

#include "app/AppCore.h"
#include "data/AccountBalances.h"
#include "data/BalanceCache.h"
#include "db/Database.h"
#include "data/ModPrefs.h"
#include "support/CompanyFileChecks.h"
#include "support/FakePlatform.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A home folder of its own (Documents and the data folder live below it),
// the scripted UI, and every opening seam recording into `log`.
class OpeningFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        core().resetForTests();
        core().LoadCompanySettingDefaults();
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        auto& h = core().opening;
        h.whatNow = [this](int kind, const QString&) {
            log << QStringLiteral("whatNow %1").arg(kind);
            return choices.isEmpty() ? AppCore::WhatNowChoice::Quit : choices.dequeue();
        };
        h.passwordPrompt = [this](const QString&) {
            log << QStringLiteral("prompt");
            return !passwordAnswers.isEmpty() && passwordAnswers.dequeue();
        };
        h.closeAllWindows = [this](bool keep) { log << (keep ? QStringLiteral("closeAll keep") : QStringLiteral("closeAll")); };
        h.loadDorivori = [this] { log << QStringLiteral("loadDorivori"); };
        h.updateCompanyName = [this] { log << QStringLiteral("updateCompanyName"); };
        h.setCompanySettingsIsCreation = [this](bool on) { log << QStringLiteral("isCreation %1").arg(on); };
        h.showCompanySettingsModal = [this] {
            log << QStringLiteral("assistant");
            return true;
        };
        h.quitApplication = [this] { log << QStringLiteral("quit"); };
    }
    void TearDown() override {
        core().resetForTests();
        ModPrefs::LastLoadedFilePath = QStringLiteral("-1");
        qputenv("HOME", oldHome);
    }

    static AppCore& core() { return AppCore::instance(); }
    QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
    QString documents() const {
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        return path(QStringLiteral("Documents"));
    }

    // A company file made by the program's own opening, then closed.
    QString makeCompany(const QString& name, const QString& storedPassword = {}) {
        const QString file = path(name);
        EXPECT_TRUE(core().LoadDataBase(file, false, false));
        if (!storedPassword.isEmpty()) {
            core().db().execute(QStringLiteral("INSERT INTO LoginInfo (PWS) VALUES (?)"), {storedPassword});
            EXPECT_TRUE(core().db().commit());
        }
        core().OrdersDB.reset();
        log.clear();
        ui.shown.clear();
        return file;
    }

    static QVariant readFrom(const QString& file, const QString& sql, const QVariantList& values = {}) {
        db::Database other;
        EXPECT_TRUE(other.open(file, db::Database::Mode::ReadOnly));
        return other.scalar(sql, values);
    }

    // Every account's stored balances on the open company against a
    // computation made now.
    static void expectEveryStoredBalanceCurrent() { CompanyFileChecks::expectEveryStoredBalanceCurrent(core().db()); }

    QTemporaryDir home;
    QByteArray oldHome;
    ScriptedUi ui;
    // The windows an opening shows are counted: quick work outside the
    // opening's own window shows none however slow the machine (a test that
    // wants one holds the work with a gate until it is up).
    PinnedMoment moment{PinnedMoment::Never};
    FakePlatform platform;
    QStringList log;
    QQueue<AppCore::WhatNowChoice> choices;
    QQueue<bool> passwordAnswers;
};
