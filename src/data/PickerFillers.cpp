#include "data/PickerFillers.h"

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/Exceptions.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/AccountInfo.h"
#include "data/PayeeInfo.h"

#include <algorithm>

namespace {

const QString kAccountsQuery = Globals::PickerAccountsQuery();
const QString kPeopleQuery = Globals::PickerPeopleQuery();

// One row of a filler's query, read whole before any reaches the box.
struct ReadRow {
    const db::Row& row;
    QString textValue(int column) const { return row.values.value(column).toString(); }
    qint64 intValue(int column) const { return row.values.value(column).toLongLong(); }
};

// Runs a filler's query and hands each row to `add` once all were read. A
// query the database refuses, at once or part way, ends the filling as a
// missing result does, with NilObjectException, and adds no row. A query
// that could not read the file (its damage, the machine under it) adds no
// row either and answers false: that failure is told once on its own, and
// a second, internal error after it would tell the user nothing more.
template <typename AddRow>
bool eachRow(const QString& sql, AddRow add) {
    db::Database& db = OpenCompany::instance().db();
    std::vector<db::Row> rows;
    try {
        rows = db.query(sql);
    } catch (const db::DatabaseError& e) {
        if (e.isUnreadable()) {
            FailureLog::swallowed(lcData(), "Globals::eachRow", e);
            return false;
        }
        throw NilObjectException(e.message());
    }
    for (const db::Row& row : rows) add(ReadRow{row});
    return true;
}

// Adds a tagged row and selects it at once when it holds the wanted ID.
bool addTagged(PickerTarget& box, const QString& text, qint64 id, qint64 selectedID) {
    box.addRow(text);
    const int row = box.rowCount() - 1;
    box.setRowTag(row, id);
    if (id != selectedID) return false;
    box.setListIndex(row);
    return true;
}

// The partner-type list of an account type, "" when the table lacks it.
QString partnerTypes(int type) {
    const RunState& app = RunState::instance();
    const int position = app.AccountTypeID.indexOf(type);
    return position < 0 ? QString() : app.AccountAcceptableTransactions.value(position);
}

QStringList valueList(const QString& sql, const QStringList& seeds, const QString& noneText, PickerTarget* box) {
    db::Database& db = OpenCompany::instance().db();
    QStringList list;
    auto addUnique = [&list](const QString& value) {
        if (!list.contains(value, Qt::CaseInsensitive)) list << value;
    };
    for (const QString& seed : seeds) addUnique(seed);
    try {
        auto st = db.prepare(sql);
        while (st.step()) addUnique(st.textValue(0));
    } catch (const db::DatabaseError& e) {
        // The list goes on with the seeds alone: some of the stored values
        // are not the list.
        FailureLog::swallowed(lcData(), "Globals::valueList", e);
        list.clear();
        for (const QString& seed : seeds) addUnique(seed);
    }
    list.removeIf([&](const QString& entry) { return entry.compare(noneText, Qt::CaseInsensitive) == 0; });
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (box) {
        box->removeAllRows();
        box->addRow(noneText);
        box->addSeparator();
        for (const QString& entry : list)
            if (!entry.isEmpty()) box->addRow(entry);
    }
    return list;
}

}  // namespace

namespace Globals {

QString PickerAccountsQuery() {
    return QStringLiteral("SELECT Name, ID, Type FROM Dorivori ORDER BY Name COLLATE NOCASE");
}

QString PickerPeopleQuery() {
    return QStringLiteral("SELECT FirstName, LastName, Company, ID FROM People ORDER BY FirstName COLLATE NOCASE");
}

void LoadInfoToCombo(PickerTarget& box, int kind, qint64 selectedID, const QString& fallbackText,
                     qint64 partnerAccountID, int partnerType) {
    box.removeAllRows();
    box.setText(QString());
    bool selected = false;
    QString prompt;
    if (kind != 0) {
        prompt = localizations::getlocalstring(QStringLiteral("Payee..."));
        const bool read = eachRow(kPeopleQuery, [&](const ReadRow& st) {
            const QString name = PayeeInfo::GetNameFrom(st.textValue(0), st.textValue(1), st.textValue(2));
            selected = addTagged(box, name, st.intValue(3), selectedID) || selected;
        });
        if (!read) return;
    } else {
        prompt = localizations::getlocalstring(QStringLiteral("Account..."));
        const bool limited = partnerAccountID != -2;
        QString partners;
        if (limited) {
            AccountInfo partner;
            partner.AccountNumber = partnerAccountID;
            partners = partnerTypes(partnerType == -1 ? partner.GetMyType() : partnerType);
        }
        const bool read = eachRow(kAccountsQuery, [&](const ReadRow& st) {
            const qint64 id = st.intValue(1);
            if (id == partnerAccountID) return;
            if (limited && !partners.contains(QLatin1Char(',') + QString::number(st.intValue(2)) + QLatin1Char(',')))
                return;
            selected = addTagged(box, st.textValue(0), id, selectedID) || selected;
        });
        if (!read) return;
    }
    if (!selected && !fallbackText.isEmpty() && fallbackText.compare(prompt, Qt::CaseInsensitive) != 0)
        box.setText(fallbackText);
}

void LoadInfoToPopUp(PickerTarget& menu, int mode, qint64 selectedID) {
    menu.removeAllRows();
    bool selected = false;
    if (mode == 0 || mode == 3) {
        const bool read = eachRow(kAccountsQuery, [&](const ReadRow& st) {
            selected = addTagged(menu, st.textValue(0), st.intValue(1), selectedID) || selected;
        });
        if (read && !selected && menu.rowCount() > 0) menu.setListIndex(0);
    } else if (mode == 1) {
        menu.addRow(localizations::getlocalstring(QStringLiteral("None")));
        menu.addSeparator();
        const bool read = eachRow(kPeopleQuery, [&](const ReadRow& st) {
            const QString name = PayeeInfo::GetNameFrom(st.textValue(0), st.textValue(1), st.textValue(2));
            selected = addTagged(menu, name, st.intValue(3), selectedID) || selected;
        });
        if (read && !selected) menu.setListIndex(0);
    }
}

QStringList GetAssociationsList(PickerTarget* box) {
    // The stored marker of "no group" itself, never a translated text.
    return valueList(QStringLiteral("SELECT Association FROM Dorivori"), {}, QStringLiteral("None"), box);
}

QStringList GetCompaniesList(PickerTarget* box) {
    return valueList(QStringLiteral("SELECT Company FROM People"), {},
                     localizations::getlocalstring(QStringLiteral("None")), box);
}

QStringList GetCardTypeList(PickerTarget* box) {
    return valueList(QStringLiteral("SELECT CreditCardType FROM People"),
                     {QStringLiteral("Mastercard"), QStringLiteral("Visa"), QStringLiteral("American Express"),
                      QStringLiteral("Discover")},
                     localizations::getlocalstring(QStringLiteral("None")), box);
}

}  // namespace Globals
