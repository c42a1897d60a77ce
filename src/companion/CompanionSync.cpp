// The replies that change the company file at once: the currency table and
// the invoices.
#include "base/AppServices.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "companion/CompanionImport.h"
#include "companion/CompanionLists.h"
#include "companion/CompanionRecords.h"
#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "companyfile/APARAccounts.h"
#include "data/AccountType.h"
#include "data/AfterChange.h"
#include "data/CompanySettings.h"
#include "data/LedgerAction.h"
#include "data/ModYearSplit.h"
#include "db/Database.h"
#include "format/ModCurrency.h"
#include "import/ImportRun.h"

using CompanionRecords::field;
using localizations::getlocalstring;

// Replaces the currency table with the reply's and saves it to the company file. The table in
// memory changes first and the file second, so a failed save has to put the old table back.
void MyBranSyncer::UpdateCurrenciesFromData(const QByteArray& payload) {
    if (ModCurrency::updatecurrenciesfrom() != 1)
        return;
    const QString text = QString::fromUtf8(payload);
    // Taken before any change, for the way back when the save fails.
    const QList<QStringList> before = ModCurrency::currencies();
    // A reply without entry 0 leaves the table as it is, but the save and the reload below still
    // run.
    if (text.contains(QLatin1String("<CURRENCY0>"))) {
        QList<QStringList> rows;
        CompanionRecords::BadEntry bad;
        {
            // Cancel while the reply is read drops it: nothing changes.
            const CompanionRecords::Reading reading;
            const QStringList blocks = CompanionRecords::numberedEntries(text, QStringLiteral("<CURRENCY"));
            // Only the exchange rate is checked; the other fields are taken as text.
            bad = CompanionRecords::firstUnreadable(blocks, {}, {}, {QStringLiteral("</EXCHANGE/>")});
            for (const QString& block : blocks) {
                // Leaving early keeps only part of the rows. Both causes are handled below, before
                // the rows reach setcurrencies().
                if (bad.found || CompanionRecords::Reading::stop())
                    break;
                rows << QStringList{field(block, QStringLiteral("</ID/>")), field(block, QStringLiteral("</CHAR/>")),
                                    field(block, QStringLiteral("</ONLINEID/>")),
                                    field(block, QStringLiteral("</EXCHANGE/>")), QString(), QString(), QString()};
            }
            if (reading.cancelled())
                return;
        }
        // The reading's window takes events while it is up, so the company may have been closed or
        // changed meanwhile.
        if (!stillHere())
            return;
        if (bad.found) {
            Ui::service().message(CompanionRecords::unreadableMessage(bad.id));
            return;
        }
        ModCurrency::setcurrencies(rows);
    }
    // Both settings are written in one ledger action, so the table and its settings are saved
    // together or not at all.
    const bool saved = LedgerAction::Run([](db::Database& db) {
        CurrencyTable table = ModCurrency::snapshot();
        Globals::WriteCompanySetting(db, QStringLiteral("CURRENCIESSTRING"), table.toorfromstring(QString()));
        Globals::WriteCompanySetting(db, QStringLiteral("CURRENCYSETTINGS"), table.settingsstring());
        return true;
    });
    if (!saved)
        ModCurrency::setcurrencies(before);
    if (ForMyCompanySetup) {
        // Cleared before the reload, so the setup request is answered once.
        ForMyCompanySetup = false;
        if (auto& reload = CompanionSeams::instance().loadcurrencylistbox)
            reload();
    }
}

// Copies the fields as raw text. A missing field becomes empty text; dates and amounts are
// converted only when the invoice is written.
BRNInvoiceInfo BRNInvoiceInfo::from(const QString& record) {
    BRNInvoiceInfo info;
    info.sPaid = field(record, QStringLiteral("</PAID/>"));
    info.sAmount = field(record, QStringLiteral("</AMOUNT/>"));
    info.sDateFrom = field(record, QStringLiteral("</SQLDATEFROM/>"));
    info.sDatePaid = field(record, QStringLiteral("</SQLDATEPAID/>"));
    info.sPayee = field(record, QStringLiteral("</PAYEEID/>"));
    info.sCurrency = field(record, QStringLiteral("</CURRENCY/>"));
    info.sExchange = field(record, QStringLiteral("</ITEMEXCHANGE/>"));
    info.sID = field(record, QStringLiteral("</ID/>"));
    info.sMemo = field(record, QStringLiteral("</MEMO/>"));
    return info;
}

bool BRNInvoiceInfo::paid() const { return CompanionRecords::same(sPaid, QStringLiteral("YES")); }

// Turns one invoice into transaction values, from the income account to the bank account when paid
// and to the receivable account when not. A rowId above 0 rewrites that row, and 0 adds a new one.
void MyBranSyncer::SaveInvoiceIntoRecord(CompanionImport::TransactionWriter& writer, const BRNInvoiceInfo& invoice,
                                         qint64 rowId, qint64 bank, qint64 receivable, qint64 income) {
    CompanionImport::TransactionValues values;
    values.id = invoice.sID;
    values.from = income;
    if (invoice.paid()) {
        values.to = bank;
        // A paid invoice without a payment date takes its invoice date.
        values.date = writer.dateOf(invoice.sDatePaid.isEmpty() ? invoice.sDateFrom : invoice.sDatePaid);
    } else {
        values.to = receivable;
        values.date = writer.dateOf(invoice.sDateFrom);
    }
    values.amount = CompanionRecords::amount(invoice.sAmount);
    values.currency = invoice.sCurrency;
    values.rate = CompanionImport::TransactionWriter::rateFor(invoice.sCurrency, invoice.sExchange);
    values.payee = writer.payeeFor(invoice.sPayee);
    values.memo = invoice.sMemo;
    if (rowId > 0)
        writer.update(rowId, values);
    else
        writer.insert(values);
}

// Reads the whole reply into invoices before the first write, asks for the accounts those need,
// and then writes all of them in one ledger action. Codes "03" and "04" both add unknown invoices,
// but only "04" changes ones already in the file.
void MyBranSyncer::ProcessInvoiceInformation(const QString& payload, const QString& code) {
    // The reply is read under a reading's window, whose Cancel drops it with
    // nothing told; the invoices are then written in slices aside under a
    // waiting window, whose Cancel undoes the whole reply's writing. The
    // writing's moment counts from the reply's start, and where the reading
    // showed its window the writing goes on in it. Both are gone before
    // anything is told.
    std::optional<CompanionRecords::Reading> reading(std::in_place);
    QStringList records;
    // The separator leaves an empty piece where it stands at the start or end of the payload or
    // twice in a row; such pieces are no records and would spoil the count given to the progress
    // window.
    for (const QString& piece : payload.split(QStringLiteral("<POSSIBLTRANSACTIONITEM>")))
        if (!piece.isEmpty())
            records << piece;
    std::optional<ImportRun::Progress> progress(std::in_place, getlocalstring(QStringLiteral("Importing invoices:")),
                                                records.size());
    // The writing's window goes first because it may be going on in the reading's window. Calling
    // this twice does no harm, as resetting an empty optional does nothing.
    const auto windowsDown = [&] {
        progress.reset();
        reading.reset();
    };
    const QString refusal = CompanionLists::checkInvoiceReply(records);
    QVector<BRNInvoiceInfo> invoices;
    bool anyPaid = false;
    if (refusal.isEmpty()) {
        invoices.reserve(records.size());
        for (const QString& record : records) {
            if (CompanionRecords::Reading::stop())
                break;
            invoices << BRNInvoiceInfo::from(record);
            anyPaid = anyPaid || invoices.back().paid();
        }
    }
    // Comes before the refusal is shown and before any account is asked for: a cancelled reading
    // may have left the invoices incomplete, and its check may have ended early.
    if (reading->cancelled() || !stillHere())
        return;
    if (!refusal.isEmpty()) {
        windowsDown();
        Ui::service().message(refusal);
        return;
    }
    const std::optional<qint64> income = CompanionImport::requiredAccount("BRNSYNCdefaultincome", windowsDown);
    if (!income)
        return;
    // Paid invoices, new or updated, go to the bank account.
    qint64 bank = 0;
    // The bank account is asked for only when an invoice needs it; otherwise bank stays 0 and no
    // row is written to it.
    if (anyPaid) {
        const std::optional<qint64> chosen = CompanionImport::requiredAccount("BRNSYNCdefaultbank", windowsDown);
        if (!chosen)
            return;
        bank = *chosen;
    }
    qint64 receivable = 0;
    bool noReceivable = false;
    int added = 0;
    int updated = 0;
    const bool done = LedgerAction::Run([&](db::Database& db, LedgerAction::Owed& owed) {
        receivable = APARAccounts::CheckForAndCreateAPAR(int(AccountType::DorivoriReceivable));
        // Kept apart from other failures because Run() gives false for this, for Cancel and for a
        // failed write alike, and only this one gets a message.
        if (receivable == 0) {
            noReceivable = true;
            return false;
        }
        CompanionImport::TransactionWriter writer(db);
        // Where several transactions carry the same companion ID, the one with the lowest row ID
        // stands for the invoice.
        auto known = db.prepare(
            QStringLiteral("SELECT ID, AccountTo FROM Transactions WHERE BrannoscopeID = ? ORDER BY ID LIMIT 1"));
        qsizetype next = 0;
        // Handles one invoice per call and tells whether more remain: for three invoices it
        // returns true, true, false. With none it returns false at once.
        const auto nextInvoice = [&] {
            if (next >= invoices.size())
                return false;
            const BRNInvoiceInfo& invoice = invoices[next++];
            // A statement that was stepped must be reset before a new value can be bound to it.
            known.reset();
            known.bindText(1, invoice.sID);
            if (known.step()) {
                const qint64 rowId = known.intValue(0);
                const qint64 accountTo = known.intValue(1);
                // A known invoice changes only when it is now paid and its row still points to the
                // receivable account. After the update the row points to the bank, so the same
                // reply sent again leaves it alone, unless both are one account.
                if (code == QLatin1String("04") && invoice.paid() && accountTo == receivable) {
                    SaveInvoiceIntoRecord(writer, invoice, rowId, bank, receivable, *income);
                    ++updated;
                }
            } else {
                SaveInvoiceIntoRecord(writer, invoice, 0, bank, receivable, *income);
                ++added;
            }
            return next < invoices.size();
        };
        if (!progress->write(db, nextInvoice))
            return false;  // undone whole
        // A reply that changed no transaction leaves no account to bring up to date.
        if (added > 0 || updated > 0) {
            owed.add(bank, ModYearSplit::EveryYear);
            owed.add(*income, ModYearSplit::EveryYear);
            owed.add(receivable, ModYearSplit::EveryYear);
        }
        progress->commitAside(db);
        return true;
    });
    // On every path that ends in a message the windows are taken down first; here this covers
    // success and failure both.
    windowsDown();
    if (noReceivable) {
        Ui::service().message(
            getlocalstring(QStringLiteral("You do not have an Dorivori Receivable set up.")) + QStringLiteral("\r\r") +
            getlocalstring(QStringLiteral("Please go to your Company Settings window to enable and create the Dorivori "
                                          "Receivable account before attempting to import Invoices from Brannoscope.")));
        return;
    }
    // A cancelled or failed writing ends without a message here, and the transaction list is not
    // reloaded.
    if (!done)
        return;
    if (auto& reload = AppServices::instance().IRFLoadTransactions)
        reload();
    // The two counts can add up to less than the reply's invoices, since known invoices left
    // unchanged are in neither.
    Ui::service().message(getlocalstring(QStringLiteral("Brannoscope Import Complete!")) + QStringLiteral("\r\r") +
                          QString::number(added) + QLatin1Char(' ') +
                          getlocalstring(QStringLiteral("new invoice(s) imported to AR.")) + QLatin1Char('\r') +
                          QString::number(updated) + QLatin1Char(' ') +
                          getlocalstring(QStringLiteral("existing invoice transaction(s) updated.")));
}
