#include "data/CompanySettings.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/BackgroundJob.h"
#include "base/FailureLog.h"
#include "data/CurrencyChanges.h"
#include "data/LedgerAction.h"
#include "format/VariantKinds.h"

#include <QDateTime>

// Every key the program stores (kind its readers ask for, default index):
//   CompanyName, LegalCompanyName, TaxID, CompanyEmail, CompanyAddress   string  1
//   FiscalYearStartDate, TaxYearStartDate                                date    0
//   UseDorivoriPayable                                                   boolean 2
//   RecurRemindTime                                                      number  3
//   HistoricalDataMode                                                   number  4
//   HistoricalDataStartYear                                              number  5
//   HistoricalDataStartMonth                                             number  6
//   CurrencyString                                                       string  7
//   CurrencySymbol                                                       string  8
//   BRNSYNCdoconvertdebts, BRNSYNCdoconvertinvoices                      boolean 9
//   BRNSYNCmainmode, BRNSYNCdefaultbank, BRNSYNCdefaultincome            number 10
//   BRNSYNCdcmode                                                        number 11
//   BRNSYNClasttime                                                      string 12
//   CURRENCIESSTRING                                                     string 13
//   CURRENCYSETTINGS                                                     string 14
//   BALANCESPENDING                                                      boolean -1
// Number settings are written as integers and stored as doubles. Index -1
// has no default: a missing row reads as 0 (false).

namespace {

const QString kFindSetting = QStringLiteral("SELECT * FROM CompanySettings WHERE SettingName = ? LIMIT 1");
const QString kDateTextFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime dateFromStored(const QString& text) {
    if (text.isEmpty()) return {};
    QDateTime moment = QDateTime::fromString(text, kDateTextFormat);
    if (!moment.isValid()) moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) moment = day.startOfDay();
    }
    return moment;
}

// The value column for a value's kind, or an empty text for a kind that has
// none.
QString columnFor(const QVariant& value) {
    if (!value.isValid()) return {};
    if (VariantKinds::isWholeNumber(value)) return QStringLiteral("SettingNumberValue");
    switch (value.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return QStringLiteral("SettingDateValue");
        case QMetaType::QString:
            return QStringLiteral("SettingStringValue");
        case QMetaType::Bool:
            return QStringLiteral("SettingBooleanValue");
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            return QStringLiteral("SettingNumberValue");
        default:
            return {};
    }
}

QVariant defaultSetting(int defaultIndex) {
    const QVariantList& defaults = RunState::instance().CompanySettingDefaults;
    if (defaultIndex < 0 || defaultIndex >= defaults.size()) return 0;
    return defaults.at(defaultIndex);
}

void bindValue(db::Statement& st, int index, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            st.bindText(index, value.toDateTime().toString(kDateTextFormat));
            break;
        case QMetaType::QDate:
            st.bindText(index, value.toDate().startOfDay().toString(kDateTextFormat));
            break;
        case QMetaType::QString:
            st.bindText(index, value.toString());
            break;
        case QMetaType::Bool:
            st.bindInt(index, value.toBool() ? 1 : 0);
            break;
        default:
            st.bindDouble(index, value.toDouble());
            break;
    }
}

// A string setting as this connection holds it now (its pending writes
// included); a missing row reads as the default.
QString storedString(db::Database& db, const QString& name, int defaultIndex) {
    auto find = db.prepare(kFindSetting);
    find.bindText(1, name);
    if (find.step()) return find.textValue(QStringLiteral("SettingStringValue"));
    const QVariant fallback = defaultSetting(defaultIndex);
    return fallback.typeId() == QMetaType::QString ? fallback.toString() : QString();
}

// The currency table and its options as this connection holds them now.
CurrencyTable storedCurrencyTable(db::Database& db) {
    CurrencyTable table;
    table.toorfromstring(storedString(db, QStringLiteral("CURRENCIESSTRING"), 13));
    table.loadsettings(storedString(db, QStringLiteral("CURRENCYSETTINGS"), 14));
    return table;
}

}  // namespace

namespace Globals {

QVariant GetCompanySetting(const QString& name, const QString& kind, int defaultIndex) {
    if (const std::optional<QVariant> value = ReadCompanySetting(name, kind, defaultIndex)) return *value;
    // A store that cannot be read answers as a file that lacks the key:
    // for the readers that only show or compute with it.
    return defaultSetting(defaultIndex);
}

std::optional<QVariant> ReadCompanySetting(const QString& name, const QString& kind, int defaultIndex) {
    OpenCompany& app = OpenCompany::instance();
    const auto fallback = [&]() -> QVariant { return defaultSetting(defaultIndex); };
    // A background job reads through its own connection; off the main thread
    // the main connection is never touched.
    db::Database* conn = BackgroundJob::currentConnection();
    if (!conn) {
        if (!BackgroundJob::onMainThread() || !app.hasOpenCompany()) return 0;
        conn = app.OrdersDB.get();
    }
    try {
        auto st = conn->prepare(kFindSetting);
        st.bindText(1, name);
        if (!st.step()) return fallback();
        if (kind.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
            return dateFromStored(st.textValue(QStringLiteral("SettingDateValue")));
        if (kind.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0)
            return st.doubleValue(QStringLiteral("SettingNumberValue"));
        if (kind.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0)
            return st.textValue(QStringLiteral("SettingStringValue"));
        if (kind.compare(QLatin1String("boolean"), Qt::CaseInsensitive) == 0)
            return st.intValue(QStringLiteral("SettingBooleanValue")) != 0;
        return QVariant();
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "Globals::ReadCompanySetting", e);
        return std::nullopt;
    }
}

bool SaveCompanySetting(const QString& name, const QVariant& value) {
    // A value with no column of its kind is not stored at all: a row holding
    // only the name would read back empty instead of the default.
    if (columnFor(value).isEmpty()) return false;
    return LedgerAction::Run([&](db::Database& db) {
        WriteCompanySetting(db, name, value);
        return true;
    });
}

void WriteCompanySetting(db::Database& db, const QString& name, const QVariant& value) {
    const QString column = columnFor(value);
    if (column.isEmpty()) return;
    // The stored balances sum rows converted through the table: whatever
    // writes it, what converts through a change is owed with the write.
    std::optional<CurrencyTable> before;
    if (CurrencyChanges::IsTableSetting(name)) before = storedCurrencyTable(db);
    qint64 rowId = -1;
    {
        auto find = db.prepare(kFindSetting);
        find.bindText(1, name);
        if (find.step()) rowId = find.intValue(QStringLiteral("ID"));
    }
    // The column name comes from the fixed list above, never from data.
    if (rowId >= 0) {
        auto update = db.prepare(QStringLiteral("UPDATE CompanySettings SET %1 = ? WHERE ID = ?").arg(column));
        bindValue(update, 1, value);
        update.bindInt(2, rowId);
        update.run();
    } else {
        auto insert =
            db.prepare(QStringLiteral("INSERT INTO CompanySettings (SettingName, %1) VALUES (?, ?)").arg(column));
        insert.bindText(1, name);
        bindValue(insert, 2, value);
        insert.run();
    }
    if (before) CurrencyChanges::Written(db, *before, storedCurrencyTable(db));
}

}  // namespace Globals
