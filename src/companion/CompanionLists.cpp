/*
 * Turns a companion reply into rows for display, whose cells hold the text to show and tags with
 * the IDs, records and import choices behind it. read() picks a reader by import mode and data
 * type; the reader splits the payload into numbered entries, looks up what the company already has
 * and locks rows that must not be imported. The readers ask between entries whether to stop, and
 * read() then gives no result instead of a partial list. The two check functions look for a date,
 * amount or rate that cannot be read and return a message, empty when nothing is wrong.
 */
#include "companion/CompanionLists.h"

#include "base/OpenCompany.h"
#include "base/UserLocale.h"
#include "base/localizations.h"
#include "companion/CompanionRecords.h"
#include "data/AccountInfo.h"
#include "data/CompanySettings.h"
#include "data/PayeeInfo.h"
#include "import/CompanionLookups.h"

#include <QHash>
#include <QLocale>

#include <memory>

using CompanionRecords::field;
using CompanionRecords::same;
using localizations::getlocalstring;

namespace CompanionLists {

namespace {

QString lookup(const char* text) { return getlocalstring(QString::fromUtf8(text)); }

// Needs at least one column, since cell 0 is written at once. That cell shows a space, and the
// readers put the record's ID in its tag.
CompanionRow blankRow(int columns) {
    CompanionRow row;
    row.cells.resize(columns);
    row.cells[0].text = QStringLiteral(" ");
    return row;
}

// An ID of 0 or less gives an empty name without a lookup. The result is cached either way, so
// many rows on one account ask for its name once.
QString accountName(qint64 id, QHash<qint64, QString>& cache) {
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    AccountInfo info;
    info.AccountNumber = id;
    const QString name = id > 0 ? info.GetMyName() : QString();
    cache.insert(id, name);
    return name;
}

// Every row looks up its account and person: one read for the whole reply.
std::unique_ptr<db::ReadScope> lookupScope() {
    // Null when no company is open. The readers must hold the result in a local until their loop
    // ends, although they never use it by name: dropping it would end the shared read early.
    OpenCompany& company = OpenCompany::instance();
    return company.hasOpenCompany() ? std::make_unique<db::ReadScope>(company.db()) : nullptr;
}

}  // namespace

QVector<CompanionRow> debtCreditTypes(const QString& payload) {
    const auto reads = lookupScope();
    QVector<CompanionRow> rows;
    const QStringList entries = CompanionRecords::numberedEntries(payload, QStringLiteral("<DCTYPE"));
    for (const QString& entry : entries) {
        // The rows read so far are still returned; read() asks again afterwards and discards them.
        if (CompanionRecords::Reading::stop())
            break;
        // For example "Travel//////////17//////////1" gives name Travel, ID 17 and code 1. value()
        // returns empty text for a field that is not there, so a short entry does not read past
        // the list.
        const QStringList fields = entry.split(QStringLiteral("//////////"));
        const QString name = fields.value(0);
        const QString id = fields.value(1);
        const QString code = fields.value(2);
        CompanionRow row = blankRow(4);
        row.cells[0].tag = id;
        row.cells[1].text = name;
        const qint64 account = Globals::GetAccountFromBrannoscopeDebtID(id);
        // Stays 0 unless the code is known. Codes 0 and 2 become 3, an Income account, and code 1
        // becomes 4, an Expense account. Cell 2 shows the companion's word for the kind and cell 3
        // the account type, so code 0 reads "Expense" in one and "Income" in the other.
        int type = 0;
        if (same(code, QStringLiteral("0"))) {
            row.cells[2].text = lookup("Expense");
            type = 3;
        } else if (same(code, QStringLiteral("1"))) {
            row.cells[2].text = lookup("Credit/Discount");
            type = 4;
        } else if (same(code, QStringLiteral("2"))) {
            row.cells[2].text = lookup("Hourly");
            type = 3;
        }
        if (type == 0) {
            // A kind this program does not know has no account type to
            // become: the row is shown but can never be imported.
            row.locked = true;
        } else if (account > 0) {
            row.cells[3].text = lookup("Already Imported");
            row.cells[3].tag = kLocked;
            row.locked = true;
        } else {
            row.cells[3].text = type == 3 ? lookup("Income") : lookup("Expense");
            // The same numbers as TypeChoice::type: 3 for Income, 4 for Expense.
            row.cells[3].tag = type;
        }
        rows << row;
    }
    return rows;
}

// modes may be null. It gets an entry for CL, CN and EM rows only, so its positions do not follow
// the row numbers: a client, a separator and an employee make three rows but the modes 0, 1.
QVector<CompanionRow> people(const QString& payload, QVector<int>* modes) {
    const auto reads = lookupScope();
    QVector<CompanionRow> rows;
    // Kept from one entry to the next: a contact sets it, a client or employee clears it, and an
    // ID with another prefix takes whatever the row before it had.
    QString indent;
    bool afterSeparator = false;
    const QStringList entries = CompanionRecords::numberedEntries(payload, QStringLiteral("<CLIENTCONTACT"));
    for (const QString& entry : entries) {
        if (CompanionRecords::Reading::stop())
            break;
        CompanionRow row = blankRow(4);
        const QString id = field(entry, QStringLiteral("</ID/>"));
        // A separator, not a person: its caption comes in the FirstName field. It is locked, gets
        // no lookup, and changes the type offered for the rows after it.
        if (same(id, QStringLiteral("BLANKLINE"))) {
            row.cells[3].text = QStringLiteral(" ");
            row.cells[3].tag = kLocked;
            row.cells[1].text = field(entry, QStringLiteral("</FirstName/>"));
            row.locked = true;
            afterSeparator = true;
            rows << row;
            continue;
        }
        row.cells[0].tag = id;
        // The first two letters of the ID tell the kind of record.
        const QString prefix = id.left(2);
        const bool employee = same(prefix, QStringLiteral("EM"));
        if (same(prefix, QStringLiteral("CL"))) {
            indent.clear();
            row.cells[2].text = lookup("Client");
            if (modes) *modes << 0;
        } else if (same(prefix, QStringLiteral("CN"))) {
            indent = QStringLiteral("     ");
            row.cells[2].text = lookup("Contact");
            if (modes) *modes << 0;
        } else if (employee) {
            indent.clear();
            row.cells[2].text = lookup("Employee");
            if (modes) *modes << 1;
        }
        row.cells[1].text = indent + PayeeInfo::GetNameFrom(field(entry, QStringLiteral("</FirstName/>")),
                                                            field(entry, QStringLiteral("</LastName/>")), QString());
        // The whole record travels with the row, because the import takes its columns from the
        // record and not from the cells.
        row.cells[1].tag = entry;
        const qint64 person =
            Globals::GetPersonFromBrannoscopeIDAndABID(id, field(entry, QStringLiteral("</AddressBookID/>")));
        // -1 means no such person. One already present is locked, whatever type the row would
        // otherwise offer.
        if (person != -1) {
            row.cells[3].text = lookup("Already Imported");
            row.cells[3].tag = kLocked;
            row.locked = true;
        } else if (afterSeparator || employee) {
            // After a separator this is offered whatever the ID's prefix. The tags match
            // PersonChoice::type: 1 for Employee, 2 for Customer.
            row.cells[3].text = lookup("Employee");
            row.cells[3].tag = 1;
        } else {
            row.cells[3].text = lookup("Customer");
            row.cells[3].tag = 2;
        }
        rows << row;
    }
    return rows;
}

QVector<CompanionRow> items(const QString& payload, int dataType) {
    const auto reads = lookupScope();
    QVector<CompanionRow> rows;
    QHash<qint64, QString> names;
    const QLocale locale = UserLocale::get();
    const QStringList entries = CompanionRecords::numberedEntries(payload, QStringLiteral("<POSSIBLTRANSACTIONITEM"));
    rows.reserve(entries.size());
    for (const QString& entry : entries) {
        if (CompanionRecords::Reading::stop())
            break;
        CompanionRow row = blankRow(6);
        const QString id = field(entry, QStringLiteral("</ID/>"));
        row.cells[0].tag = id;
        const QDate date = CompanionRecords::sqlDate(field(entry, QStringLiteral("</SQLDATE/>")));
        // A date that cannot be read leaves the cell blank; the row is still listed.
        if (date.isValid())
            row.cells[1].text = locale.toString(date, QLocale::ShortFormat);
        row.cells[2].text = field(entry, QStringLiteral("</DESCRIPTION/>"));
        row.cells[2].tag = entry;
        // Shown as it was sent, not reformatted for the locale as the date is. The currency goes
        // along in the tag.
        row.cells[3].text = field(entry, QStringLiteral("</AMOUNT/>"));
        row.cells[3].tag = field(entry, QStringLiteral("</CURRENCY/>"));
        // Only data type 1 takes a type from the record; for the other the account is looked up
        // with an empty one.
        const QString typeId = dataType == 1 ? field(entry, QStringLiteral("</DEBTTYPE/>")) : QString();
        const qint64 income = Globals::GetAccountFromDCIDandDCtype(id, typeId);
        row.cells[4].text = accountName(income, names);
        row.cells[4].tag = income;
        // 1 is an item not yet imported and 0 one that is finished. For other answers with data
        // type 1 the PAID field decides: "yes" offers the update to paid, anything else locks the
        // row until a later reply says so.
        switch (Globals::getImportInfo(id)) {
        case 1:
            row.cells[5].text = lookup("First Import");
            row.cells[5].tag = 1;
            break;
        case 0:
            row.cells[5].text = lookup("Already Imported");
            row.cells[5].tag = kLocked;
            row.locked = true;
            break;
        default:
            if (dataType == 1) {
                if (same(field(entry, QStringLiteral("</PAID/>")), QStringLiteral("yes"))) {
                    row.cells[5].text = lookup("Update to Paid");
                    row.cells[5].tag = 2;
                } else {
                    row.cells[5].text = lookup("Not Yet Paid");
                    row.cells[5].tag = kLocked;
                    row.locked = true;
                }
            }
            break;
        }
        rows << row;
    }
    return rows;
}

// An importMode of -1 reads the lists of types or people; other modes read items. A data type
// other than 1 or 2 gives an empty result, not a missing one. modes is filled by the people reader
// alone.
std::optional<ReplyRows> read(const QString& payload, int dataType, int importMode) {
    ReplyRows read;
    if (importMode != -1) {
        if (dataType == 1 || dataType == 2)
            read.rows = items(payload, dataType);
    } else if (dataType == 1) {
        read.rows = debtCreditTypes(payload);
    } else if (dataType == 2) {
        read.rows = people(payload, &read.modes);
    }
    // A reading stopped part way has read only some of the rows.
    if (CompanionRecords::Reading::stop())
        return std::nullopt;
    return read;
}

// With no usable setting the ID is 0 and the name empty, so the label ends after the colon. The
// cache is there only because accountName() needs one.
QString defaultBankLabel() {
    const qint64 bank = Globals::GetCompanySetting(QStringLiteral("BRNSYNCdefaultbank"), QStringLiteral("number"), 10)
                            .toLongLong();
    QHash<qint64, QString> names;
    return lookup("Default Bank Account") + QStringLiteral(": ") + accountName(bank, names);
}

// Names the first unreadable record only, by its ID. The three lists are the date, amount and rate
// tags to try.
QString checkItemReply(const QString& payload) {
    const auto bad = CompanionRecords::firstUnreadable(
        CompanionRecords::numberedEntries(payload, QStringLiteral("<POSSIBLTRANSACTIONITEM")),
        {QStringLiteral("</SQLDATE/>")}, {QStringLiteral("</AMOUNT/>")}, {QStringLiteral("</ITEMEXCHANGE/>")});
    return bad.found ? CompanionRecords::unreadableMessage(bad.id) : QString();
}

// Takes records already split, and checks two dates in each where an item has one.
QString checkInvoiceReply(const QStringList& records) {
    const auto bad = CompanionRecords::firstUnreadable(
        records, {QStringLiteral("</SQLDATEFROM/>"), QStringLiteral("</SQLDATEPAID/>")},
        {QStringLiteral("</AMOUNT/>")}, {QStringLiteral("</ITEMEXCHANGE/>")});
    return bad.found ? CompanionRecords::unreadableMessage(bad.id) : QString();
}

}  // namespace CompanionLists
