#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class Statement;
}  // namespace db

// Writing what the user checked in the companion import window, and the
// Transactions rows the invoice sync writes. Each import is one action:
// all of it is committed, or nothing is (the failure shown).
namespace CompanionImport {

struct TypeChoice {
    QString name;
    int type = 0;  // 3 Income, 4 Expense
    QString id;
};
struct PersonChoice {
    QString record;
    int type = 0;  // 0 Vendor, 1 Employee, 2 Customer, 3 Other
};
struct ItemChoice {
    QString record;
    int status = 0;     // the Import Info tag: only 1 (first import) is written
    qint64 income = 0;  // the Income Acct. tag
};

// Each returns true once the rows are committed (also when there are none);
// false when nothing was written.
bool importTypes(const QVector<TypeChoice>& rows, bool forSetup);
bool importPeople(const QVector<PersonChoice>& rows, bool forSetup);
bool importItems(const QVector<ItemChoice>& rows);

// A default account setting the companion imports need: its ID when it names
// an account, else nothing (the setting's message shown, once
// `beforeTelling` has run: it takes down what must not stand under it).
std::optional<qint64> requiredAccount(const char* setting, const std::function<void()>& beforeTelling = {});
bool accountExists(qint64 id);
// "The default ... Account could not be loaded!" for the setting.
void missingAccount(const char* setting);

// One Transactions row written from a companion item or invoice, whole.
struct TransactionValues {
    QDateTime date;
    double amount = 0;
    QString memo;
    QString id;
    QString currency;
    double rate = 1;
    qint64 from = 0;
    qint64 to = 0;
    qint64 payee = -1;
};

// The rows of one run: fiscal years and payees looked up once per value.
class TransactionWriter {
public:
    explicit TransactionWriter(db::Database& db);
    ~TransactionWriter();
    // The moment of a "YYYY-MM-DD" text, or now for empty text.
    QDateTime dateOf(const QString& sqlDate) const;
    // 1 in the default currency, else the sent rate, else 0 (none sent).
    static double rateFor(const QString& currency, const QString& sentRate);
    qint64 payeeFor(const QString& companionId);
    void insert(const TransactionValues& values);
    void update(qint64 rowId, const TransactionValues& values);

private:
    // The currency and the rate the record is stored with.
    std::pair<QVariant, QVariant> currencyOf(const TransactionValues& v);
    qint64 fiscalYear(const QDateTime& date);
    db::Database& db_;
    std::unique_ptr<db::Statement> insert_;
    QHash<QDate, qint64> years_;
    QHash<QString, qint64> payees_;
    QDateTime now_;
};

}  // namespace CompanionImport
