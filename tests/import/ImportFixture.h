#pragma once

// A company with a few accounts, the file an import reads, and recorders in
// place of the account picker, the balance worker, the main window's totals
// and the company settings window, all writing into one log so the order of
// a run's end shows.

#include "base/WindowService.h"
#include "data/AfterChange.h"
#include "data/NameLookups.h"
#include "db/Database.h"

#include "support/LedgerBuilder.h"
#include "support/Pins.h"
#include "support/ScriptedUi.h"
#include "support/TempCompanyFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QQueue>
#include <QStringList>

class FakeSettingsWindow : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void IRFloadtransactionAmount() { *log << QStringLiteral("settings.IRFloadtransactionAmount"); }
    Q_INVOKABLE void IRFloadaccounts() { *log << QStringLiteral("settings.IRFloadaccounts"); }
    Q_INVOKABLE void IRFloadPeople() { *log << QStringLiteral("settings.IRFloadPeople"); }
    QStringList* log = nullptr;
};

class ImportWindows : public NoWindows {
public:
    QObject* companySettingsWindow() override { return settings; }
    QObject* settings = nullptr;
};

class LoggingRecalculator : public BalanceRecalculator {
public:
    void recalculate(qint64 accountID, qint64 fiscalYear) override {
        *log << QStringLiteral("recalc %1 %2").arg(accountID).arg(fiscalYear);
    }
    QStringList* log = nullptr;
};

class LoggingMainWindow : public MainWindowView, public RegisterView {
public:
    RegisterView& ListTransactions() override { return *this; }
    qint64 MyAccountFrom() const override { return -1; }
    void LoadRecordBack(qint64, bool) override {}
    void IRFLoadTransactions() override { *log << QStringLiteral("totals"); }
    void UpdateListBalances() override {}
    void RepaintList() override {}
    void LoadTotals(bool) override {}
    void RepaintTotals() override {}
    QStringList* log = nullptr;
};

// One Transactions row as a test compares it.
struct ImportedRow {
    qint64 id, to, from, payee, attachedTo, fiscalYear;
    double amount;
    QString memo, date;
};

class ImportFixture : public ::testing::Test {
protected:
    ImportFixture() : clock(2025, 3, 15, 12), locale("en_US") {
        recalc.log = &log;
        main.log = &log;
        settings.log = &log;
        windows.settings = &settings;
        AfterChange::setRecalculator(&recalc);
        AfterChange::setMainWindow(&main);
        Windows::install(&windows);
        appPicker = Globals::setSelectAccountByNamePrompt([this](const QString& name, int modein) -> qint64 {
            picked << QStringLiteral("%1|%2").arg(name).arg(modein);
            return answers.isEmpty() ? -1 : answers.dequeue();
        });
        checking = ledger.account({.type = AccountType::Bank, .name = QStringLiteral("Checking")});
        office = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Office Supplies")});
        rent = ledger.account({.type = AccountType::Expense, .name = QStringLiteral("Rent")});
        EXPECT_TRUE(db().commit());
    }
    ~ImportFixture() override {
        Globals::setSelectAccountByNamePrompt(appPicker);
        Windows::install(nullptr);
        AfterChange::reset();
    }

    db::Database& db() { return file.db(); }

    // A file of that name beside the company file.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = file.folder() + QStringLiteral("/") + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    QString write(const QString& name, const QString& text) { return write(name, text.toUtf8()); }

    std::vector<ImportedRow> rows() {
        std::vector<ImportedRow> out;
        auto st = db().prepare(QStringLiteral("SELECT ID, AccountTo, AccountFrom, Payee, TransactionAttachedTo, "
                                              "FiscalYear, Amount, Memo, DateCreated FROM Transactions ORDER BY ID"));
        while (st.step())
            out.push_back({st.intValue(0), st.intValue(1), st.intValue(2), st.intValue(3), st.intValue(4),
                           st.intValue(5), st.doubleValue(6), st.textValue(7), st.textValue(8)});
        return out;
    }
    QStringList memos() {
        QStringList out;
        for (const ImportedRow& r : rows())
            out << r.memo;
        return out;
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params).toLongLong();
    }
    // Rows a second connection sees: only what was committed.
    qint64 committed(const QString& table) {
        db::Database other;
        EXPECT_TRUE(other.open(file.path(), db::Database::Mode::ReadOnly));
        return other.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    void inject(const QString& triggerSql) {
        db().execute(triggerSql);
        ASSERT_TRUE(db().commit());
    }
    QStringList logOf(const char* prefix) const {
        QStringList out;
        for (const QString& e : log)
            if (e.startsWith(QLatin1String(prefix)))
                out << e;
        return out;
    }

    PinnedClock clock;
    PinnedLocale locale;
    // A run's waiting window comes after a moment: on a busy machine a
    // small run would otherwise show one now and then.
    PinnedMoment moment{PinnedMoment::Never};
    TempCompanyFile file;
    ScriptedUi ui;
    LoggingRecalculator recalc;
    LoggingMainWindow main;
    FakeSettingsWindow settings;
    ImportWindows windows;
    LedgerBuilder ledger;
    QStringList log;
    QStringList picked;     // "name|modein" for each question
    QQueue<qint64> answers;  // the picker's answers; none left: Cancel
    Globals::AccountPromptPicker appPicker;  // the application's, put back after the test
    qint64 checking = 0, office = 0, rent = 0;
};
