// Every importer reads an amount whole, in the file's own notation, or
// refuses the file naming the line and the text: never a part of the text
// stored as the amount while the import says it went well.

#include "PaymentFixture.h"

#include "import/DelimitedImport.h"
#include "import/IIFImport.h"
#include "import/PayPalHistory.h"
#include "import/QIFImport.h"

#include <optional>

namespace {

// The amounts every file holds before the one tried: they stay exact.
const QStringList kPlainAmountTexts{QStringLiteral("12.00"), QStringLiteral("-3.50"), QStringLiteral("1,234.56")};
const std::vector<double> kPlainAmountValues{12.00, -3.50, 1234.56};

const char* const kUnreadable = "cannot be read as a number.";
const char* const kPastCents = "has more than two decimal places.";

struct TriedAmount {
    const char* text;
    // The amount the text means; none: the import refuses it, saying why.
    std::optional<double> delimited, pasted;
    const char* delimitedTold = kUnreadable;
    const char* pastedTold = kUnreadable;
};

// The program in English (United States), as the fixture pins it.
const TriedAmount kTriedAmounts[] = {
    {"12abc", std::nullopt, std::nullopt},
    {"1,0049999", std::nullopt, std::nullopt},
    {"1.234,565", std::nullopt, std::nullopt},
    {"-0,005", std::nullopt, std::nullopt},
    // A fraction of a cent is no amount of money: never rounded away.
    {"(5.005)", std::nullopt, std::nullopt, kPastCents, kPastCents},
    // A payment history writes its currency after the amount.
    {"($5.005) USD", std::nullopt, std::nullopt, kUnreadable, kPastCents},
    {"($5.25) USD", std::nullopt, -5.25},
};

enum class AmountFile { DelimitedTransactions, OpeningBalances, IIF, QIF, PastedHistory };

class WholeAmounts : public PaymentFixture {
protected:
    // Imports the plain amounts and then `text`; the amounts stored, in order.
    std::vector<double> import(AmountFile format, const QString& text) {
        const QStringList amounts = kPlainAmountTexts + QStringList{text};
        switch (format) {
        case AmountFile::DelimitedTransactions: {
            DelimitedImport::MappedTable table{{"Account To", "Account From", "Date", "Amount"}, {}};
            for (const QString& amount : amounts)
                table.rows.append({"Checking", "Rent", "1/2/2025", amount});
            ui.answers << "OK";
            DelimitedImport::doimporttransaction(table, {});
            return storedAmounts();
        }
        case AmountFile::OpeningBalances: {
            DelimitedImport::MappedTable table{{"Name", "Opening Balance"}, {}};
            for (qsizetype i = 0; i < amounts.size(); ++i)
                table.rows.append({QStringLiteral("Opened %1").arg(i), amounts[i]});
            DelimitedImport::doimportaccount(table, false);
            std::vector<double> out;
            auto st = db().prepare(
                QStringLiteral("SELECT StartingBalance FROM Dorivori WHERE Name LIKE 'Opened %' ORDER BY ID"));
            while (st.step())
                out.push_back(st.doubleValue(0));
            return out;
        }
        case AmountFile::IIF: {
            QString file = QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n");
            for (const QString& amount : amounts)
                file += QStringLiteral("TRNS\t1/2/2025\tChecking\nSPL\tRent\t%1\tm\t\nENDTRNS\n").arg(amount);
            ModDataDoers::importQuickBooksFile(write(QStringLiteral("books.iif"), file), QString());
            // A split's amount is what leaves the head account.
            std::vector<double> out = storedAmounts();
            for (double& amount : out)
                amount = 0.0 - amount;
            return out;
        }
        case AmountFile::QIF: {
            QString file = QStringLiteral("!Type:Bank\n");
            for (const QString& amount : amounts)
                file += QStringLiteral("D1/2/2025\nT%1\nLRent\n^\n").arg(amount);
            answers.prepend(checking);
            ModDataDoers::importQIFFile(write(QStringLiteral("bank.qif"), file), QString());
            return storedAmounts();
        }
        case AmountFile::PastedHistory: {
            QString paste;
            for (const QString& amount : amounts)
                paste += QStringLiteral("1/2/2025\tAnn\t%1\n").arg(amount);
            PayPalHistory::Table table;
            ImportText::Problem problem;
            EXPECT_TRUE(PayPalHistory::parse(paste, table, problem));
            PayPalHistory::Flags flags;
            flags.alldatestoday = false;
            flags.splittingwithfees = false;
            PayPalHistory::doimport(table.rows, {"Date", "Payee", "Gross"}, flags, accounts);
            return storedAmounts();
        }
        }
        return {};
    }

    std::vector<double> storedAmounts() {
        std::vector<double> out;
        for (const ImportedRow& r : rows())
            out.push_back(r.amount);
        return out;
    }

    // The line of the tried amount in the file.
    static int triedLine(AmountFile format) {
        switch (format) {
        case AmountFile::IIF: return 3 + 3 * 3 + 2;  // headers, three groups, then its SPL line
        case AmountFile::QIF: return 1 + 4 * 3 + 2;  // the type line, three records, then its T line
        default: return 4;
        }
    }
};

}  // namespace

TEST_F(WholeAmounts, EachAmountIsReadWholeOrItsLineIsNamed) {
    const std::pair<AmountFile, const char*> formats[] = {
        {AmountFile::DelimitedTransactions, "delimited transactions"},
        {AmountFile::OpeningBalances, "opening balances"},
        {AmountFile::IIF, "IIF"},
        {AmountFile::QIF, "QIF"},
        {AmountFile::PastedHistory, "pasted payment history"},
    };
    for (const auto& [format, formatName] : formats) {
        for (const TriedAmount& tried : kTriedAmounts) {
            const QString text = QString::fromUtf8(tried.text);
            const std::string name = std::string(formatName) + " " + tried.text;
            db().execute(QStringLiteral("DELETE FROM Transactions"));
            db().execute(QStringLiteral("DELETE FROM Dorivori WHERE Name LIKE 'Opened %'"));
            ASSERT_TRUE(db().commit());
            ui.shown.clear();
            ui.answers.clear();

            const std::vector<double> stored = import(format, text);
            const std::optional<double> meant =
                format == AmountFile::PastedHistory ? tried.pasted : tried.delimited;
            if (meant) {
                std::vector<double> expected = kPlainAmountValues;
                expected.push_back(*meant);
                EXPECT_EQ(stored, expected) << name;
                for (const auto& shown : ui.shown)
                    EXPECT_NE(shown.text.toStdString(), "There was an error importing the file.") << name;
            } else {
                EXPECT_TRUE(stored.empty()) << name;
                ASSERT_FALSE(ui.shown.isEmpty()) << name;
                EXPECT_EQ(ui.shown.last().text.toStdString(), "There was an error importing the file.") << name;
                EXPECT_EQ(ui.shown.last().explanation.toStdString(),
                          QStringLiteral("Line %1: The amount \"%2\" %3")
                              .arg(triedLine(format))
                              .arg(text,
                                   QString::fromUtf8(format == AmountFile::PastedHistory ? tried.pastedTold
                                                                                         : tried.delimitedTold))
                              .toStdString())
                    << name;
            }
        }
    }
}
