#pragma once

#include "app/AppCore.h"
#include "data/CompanySettings.h"
#include "settings/ui/WinCompanySettings.h"
#include "support/FakePlatform.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

// A new company file with nothing stored, the scripted UI seam, a pinned
// clock and locale, and every write to CompanySettings logged (name and
// value) by a trigger, so a test counts what was stored.
class CompanySettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppCore::instance().HASOPENEDMAINWIN = false;
        AppCore::instance().opening.updateCompanyName = [this] { ++titleUpdates; };
        WinCompanySettings::hooks() = {};
        db().execute(QStringLiteral("CREATE TABLE SettingsLog (Name TEXT, Value TEXT)"));
        for (const char* when : {"INSERT", "UPDATE"})
            db().execute(QStringLiteral("CREATE TRIGGER log_%1 AFTER %1 ON CompanySettings BEGIN INSERT INTO "
                                        "SettingsLog VALUES (NEW.SettingName, COALESCE(NEW.SettingStringValue, "
                                        "NEW.SettingDateValue, NEW.SettingNumberValue, NEW.SettingBooleanValue)); END")
                             .arg(QLatin1String(when)));
        db().execute(QStringLiteral("DELETE FROM CompanySettings"));
        db().commit();
    }

    void TearDown() override {
        if (WinCompanySettings* w = WinCompanySettings::existing()) {
            w->IsFinished = true;
            delete w;
        }
        WinCompanySettings::hooks() = {};
        AppCore::instance().opening.updateCompanyName = nullptr;
        AppCore::instance().HASOPENEDMAINWIN = false;
    }

    db::Database& db() const { return file.db(); }

    // The window prepared as an opener prepares it.
    WinCompanySettings* open(bool creation) {
        WinCompanySettings* w = WinCompanySettings::instance();
        w->IsCreation = creation;
        w->DoCreationSetup();
        return w;
    }

    // "name=value" of each write to CompanySettings, in order.
    QStringList writes() const {
        QStringList out;
        auto st = db().prepare(QStringLiteral("SELECT Name, Value FROM SettingsLog ORDER BY rowid"));
        while (st.step()) out << st.textValue(0) + QLatin1Char('=') + st.textValue(1);
        return out;
    }
    QStringList writesOf(const QString& name) const { return writes().filter(QRegularExpression("^" + name + "=")); }

    QVariant stored(const QString& name, const QString& kind) const {
        return Globals::GetCompanySetting(name, kind, -1);
    }

    TempCompanyFile file;
    ScriptedUi ui;
    FakePlatform platform;
    PinnedLocale locale{"en_US"};
    int titleUpdates = 0;
};
