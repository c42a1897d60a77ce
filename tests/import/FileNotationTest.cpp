// Every importer reads one file in one notation, decided from all of its
// amounts, and every cell whole: a US file under a German locale, a German
// file under a US one, a payment history's space-grouped and sign-apart
// cells in four locales and a currency sign alone, each through the
// importer's own window or command. Each amount is stored as the file means
// it, or the file is refused naming the line, never another number with
// success.

#include "PaymentFixture.h"

#include "base/AppServices.h"
#include "base/CompanySetupLists.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "format/ModCurrency.h"
#include "import/IIFImport.h"
#include "import/QIFImport.h"
#include "import/ui/DelimitedImportWindows.h"
#include "import/ui/WinImportBraintree.h"
#include "import/ui/WinImportDelim.h"
#include "import/ui/WinImportPayPalHistoryPage.h"
#include "support/ui/EventHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <deque>
#include <optional>

namespace {

enum class Road { Delimited, Accounts, QIF, IIF, PayPal, Statement };

const char* roadName(Road road) {
    switch (road) {
    case Road::Delimited: return "delimited window";
    case Road::Accounts: return "delimited accounts window";
    case Road::QIF: return "QIF command";
    case Road::IIF: return "IIF command";
    case Road::PayPal: return "payment history window";
    case Road::Statement: return "payment statement window";
    }
    return "";
}

// A file under a locale, and what its import stores or tells.
struct FileCase {
    const char* locale;
    QStringList amounts;
    std::vector<double> meant;  // none: refused
    int refusedAt = -1;         // the amount whose line is named
    const char* told = "";      // "%1": the line of amount `otherAt`
    int otherAt = -1;
};

class FileNotations : public PaymentFixture {
protected:
    FileNotations() { DelimitedImportWindows::install(); }
    ~FileNotations() override {
        closeWindows();
        AppServices::instance().ShowDelimitedImport = nullptr;
        AppServices::instance().ShowAccountExport = nullptr;
        CompanySetupSeams::instance().reset();
        ModCurrency::reset();  // the window gives an empty table its default row
    }

    static void closeWindows() {
        if (WinImportDelim* w = WinImportDelim::openInstance())
            w->close();
        delete WinImportPayPalHistoryPage::shared();
        delete WinImportBraintree::shared();
        settle();
    }

    // The line of the file that holds its `index`th amount.
    static int lineOf(Road road, int index) {
        switch (road) {
        case Road::Delimited:
        case Road::Accounts: return index + 2;        // after the heading line
        case Road::QIF: return 4 * index + 3;         // the type line, then D, T, L, ^ a record
        case Road::IIF: return 3 * index + 5;         // three header lines, then TRNS, SPL, ENDTRNS a group
        case Road::PayPal: return index + 1;          // a row a line
        case Road::Statement: return 11 * index + 2;  // a record of ten lines and a blank one
        }
        return 0;
    }

    // Imports a file of these amounts as a user does; the amounts stored,
    // in the file's order and as the file writes them. `reading` answers the
    // delimited window's question of which reading of the amounts is meant.
    std::vector<double> import(Road road, const QStringList& amounts, const QStringList& reading = {}) {
        db().execute(QStringLiteral("DELETE FROM Transactions"));
        db().execute(QStringLiteral("DELETE FROM Dorivori WHERE Name LIKE 'Imported %'"));
        EXPECT_TRUE(db().commit());
        ui.shown.clear();
        ui.answers.clear();
        answers.clear();
        for (const QString& answer : reading)
            ui.answers << answer;
        switch (road) {
        case Road::Delimited:
        case Road::Accounts: {
            const bool accounts = road == Road::Accounts;
            QString text = accounts ? QStringLiteral("Name,Opening Balance\n") : QStringLiteral("To,From,Amount\n");
            for (int k = 0; k < amounts.size(); ++k)
                text += accounts ? QStringLiteral("Imported %1,\"%2\"\n").arg(k).arg(amounts[k])
                                 : QStringLiteral("Rent,Checking,\"%1\"\n").arg(amounts[k]);
            AppServices::instance().ShowDelimitedImport(accounts ? 0 : 1);
            WinImportDelim* w = WinImportDelim::openInstance();
            ui.files << write(QStringLiteral("bank.csv"), text);
            w->PushButton3_Action();
            w->PushButton1->click();
            if (w->delimitercheckbox[0]->isChecked())
                w->delimitercheckbox[0]->click();
            if (!w->delimitercheckbox[2]->isChecked())
                w->delimitercheckbox[2]->click();
            w->EditField1->setText(QStringLiteral("2"));
            w->PushButton1->click();
            const QStringList roles = accounts ? QStringList{"Name", "Opening Balance"}
                                               : QStringList{"Account To", "Account From", "Amount"};
            for (int column = 0; column < roles.size(); ++column) {
                w->ListBox3->highlightedcolumn = column;
                w->ListBox3_ColumnSelectionChanged(column);
                w->PopupMenu4->setCurrentIndex(w->PopupMenu4->findText(roles[column]));
            }
            ui.answers << "OK";
            w->PushButton1->click();
            closeWindows();
            if (accounts) {
                std::vector<double> balances;
                auto st = db().prepare(QStringLiteral(
                    "SELECT StartingBalance FROM Dorivori WHERE Name LIKE 'Imported %' ORDER BY ID"));
                while (st.step())
                    balances.push_back(st.doubleValue(0));
                return balances;
            }
            return stored([](const ImportedRow&) { return true; }, 1);
        }
        case Road::QIF: {
            QString text = QStringLiteral("!Type:Bank\n");
            for (const QString& amount : amounts)
                text += QStringLiteral("D1/2/2025\nT%1\nLRent\n^\n").arg(amount);
            answers << checking;
            ModDataDoers::importQIFFile(write(QStringLiteral("bank.qif"), text), QString());
            return stored([](const ImportedRow&) { return true; }, 1);
        }
        case Road::IIF: {
            QString text = QStringLiteral("!TRNS\tDATE\tACCNT\n!SPL\tACCNT\tAMOUNT\tMEMO\tNAME\n!ENDTRNS\n");
            for (const QString& amount : amounts)
                text += QStringLiteral("TRNS\t1/2/2025\tChecking\nSPL\tRent\t%1\tm\t\nENDTRNS\n").arg(amount);
            ModDataDoers::importQuickBooksFile(write(QStringLiteral("books.iif"), text), QString());
            // A split's amount is what leaves the head account.
            return stored([](const ImportedRow&) { return true; }, -1);
        }
        case Road::PayPal: {
            ModPrefs::PayPalImportSettings =
                QStringLiteral("%1/%2/%3/---Date/Payee/Gross/").arg(checking).arg(income).arg(office);
            QString paste;
            for (const QString& amount : amounts)
                paste += QStringLiteral("1/2/2025\tAnn\t%1\n").arg(amount);
            auto* w = WinImportPayPalHistoryPage::showShared();
            w->EditField1->setPlainText(paste);
            w->PushButton1->click();
            w->PushButton1->click();
            ui.answers << "Continue";  // without a Fee column
            w->PushButton1->click();
            closeWindows();
            return stored([](const ImportedRow&) { return true; }, 1);
        }
        case Road::Statement: {
            QString paste;
            for (const QString& amount : amounts)
                paste += QStringLiteral("01/15\n%1\n0\n0\n0\n0\n0\n0\n0\n1\n\n").arg(amount);
            auto* w = WinImportBraintree::showShared();
            w->TextField1->setText(QStringLiteral("9"));
            w->TextArea1->setPlainText(paste);
            w->PushButton1->click();
            w->CombPPAccount->setCurrentIndex(w->CombPPAccount->findText("Checking"));
            w->CombINCaccount->setCurrentIndex(w->CombINCaccount->findText("Sales"));
            w->CombFeesAccount->setCurrentIndex(w->CombFeesAccount->findText("Office Supplies"));
            w->PushButton1->click();
            closeWindows();
            // The gross of each record; its fee part is a row of its own.
            return stored([](const ImportedRow& r) { return r.attachedTo <= 0; }, 1);
        }
        }
        return {};
    }

    template <typename Keep>
    std::vector<double> stored(Keep keep, double sign) {
        std::vector<double> out;
        for (const ImportedRow& r : rows())
            if (keep(r))
                out.push_back(0.0 + sign * r.amount);
        return out;
    }

    // The explanations of the messages shown, and whether one told of
    // success.
    QStringList explanations() const {
        QStringList out;
        for (const ScriptedUi::Shown& s : ui.shown)
            if (s.kind == QLatin1String("message"))
                out << s.explanation;
        return out;
    }
    bool toldImported() const {
        for (const QString& m : ui.messages())
            if (m.startsWith(QLatin1String("Imported")))
                return true;
        return false;
    }
    bool toldALine() const {
        for (const QString& e : explanations())
            if (e.startsWith(QLatin1String("Line ")))
                return true;
        return false;
    }

    void expectCases(std::initializer_list<Road> roads, const std::vector<FileCase>& cases) {
        for (const Road road : roads) {
            for (const FileCase& c : cases) {
                PinnedLocale pinned(c.locale);
                const std::string name = std::string(roadName(road)) + " under " + c.locale + ": " +
                                         c.amounts.join(QStringLiteral(" ")).toStdString();
                const QString told = c.otherAt < 0 ? QString::fromUtf8(c.told)
                                                   : QString::fromUtf8(c.told).arg(lineOf(road, c.otherAt));
                expect(road, c.amounts, c.meant, c.refusedAt, told, name);
            }
        }
    }

    // Checks one import: the amounts stored, or nothing stored and the line
    // and the text told.
    void expect(Road road, const QStringList& amounts, const std::vector<double>& meant, int refusedAt,
                const QString& told, const std::string& name) {
        const std::vector<double> got = import(road, amounts);
        if (refusedAt < 0) {
            EXPECT_EQ(got, meant) << name;
            EXPECT_FALSE(toldALine()) << name << ": " << explanations().join(QStringLiteral(" | ")).toStdString();
            return;
        }
        EXPECT_TRUE(got.empty()) << name;
        EXPECT_FALSE(toldImported()) << name;
        const QString line = QStringLiteral("Line %1: ").arg(lineOf(road, refusedAt));
        EXPECT_TRUE(explanations().contains(line + told))
            << name << "\n  told: " << explanations().join(QStringLiteral(" | ")).toStdString()
            << "\n  meant: " << (line + told).toStdString();
    }
};

const QStringList kUsFile{"1,234.56", "1,234", "2,500", "$1,000", "1.5", "-12.34"};
const std::vector<double> kUsAmounts{1234.56, 1234, 2500, 1000, 1.5, -12.34};
const QStringList kGermanFile{"1.234,56", "1.234", "2,50", "\u20AC1.000", "1,5", "-12,34"};
const std::vector<double> kGermanAmounts{1234.56, 1234, 2.5, 1000, 1.5, -12.34};

TEST_F(FileNotations, EachFileIsReadInItsOneNotationOrRefusedNamingTheLine) {
    expectCases({Road::Delimited, Road::QIF, Road::IIF}, {
        {"de_DE", kUsFile, kUsAmounts},
        {"en_US", kUsFile, kUsAmounts},
        {"de_DE", kGermanFile, kGermanAmounts},
        // Read in its own notation, which writes a "," decimal.
        {"en_US", kGermanFile, kGermanAmounts},
        {"fr_FR", kGermanFile, kGermanAmounts},
        // Two notations in one file; "2,500" reads in both.
        {"de_DE",
         {"2,500", "1,234.56", "7", "1.234,56"},
         {},
         3,
         "The amount \"1.234,56\" is written in another number format than the amount \"1,234.56\" on line %1.",
         1},
        // Zeros past the cent in parentheses, as a four-decimal cell format
        // writes a debit.
        {"en_US", {"(45.6700)", "1.5"}, {-45.67, 1.5}},
        {"de_DE", {"(45,6700)", "1,5"}, {-45.67, 1.5}},
        {"fr_FR", {"(45,6700)", "1,5"}, {-45.67, 1.5}},
        // A currency sign alone is no amount.
        {"en_US", {"5.00", "$"}, {}, 1, "The amount \"$\" cannot be read as a number."},
        {"de_DE", {"5,00", "\u20AC"}, {}, 1, "The amount \"\u20AC\" cannot be read as a number."},
    });
    // The payment imports: a currency sign alone too.
    PinnedLocale pinned("en_US");
    for (const Road road : {Road::PayPal, Road::Statement}) {
        const std::string name = roadName(road);
        expect(road, {"$5.00", "7"}, {5, 7}, -1, {}, name + " plain");
        expect(road, {"$5.00", "$"}, {}, 1, QStringLiteral("The amount \"$\" cannot be read as a number."),
               name + " sign alone");
    }
}

// Whole dollars ("1,234") under a "," decimal and whole euros ("1.234")
// under a "." decimal: a reading that may be a thousands group of the other
// notation, or has digits past the cent, is no amount in that notation, so
// each file is stored whole or refused naming a line, never rounded to
// cents. Zeros past the cent are no decimals. Files in the user's notation
// read as before.
const std::vector<FileCase>& thousandsFiles() {
    static const QStringList usWhole{"1,234", "2,500", "-3,000", "12"};
    static const QStringList germanWhole{"1.234", "2.500", "-3.000", "12"};
    static const std::vector<double> whole{1234, 2500, -3000, 12};
    static const std::vector<double> cents{1234.56, -12.34, 7};
    static const std::vector<FileCase> cases{
        {"de_DE", usWhole, whole},
        {"fr_FR", usWhole, whole},
        {"en_US", usWhole, whole},
        // No amount writes a "," decimal: "1.234" is no amount under a "."
        // decimal, never 1,234 of a notation the file does not show.
        {"en_US", germanWhole, {}, 0, "The amount \"1.234\" has more than two decimal places."},
        {"de_DE", germanWhole, whole},
        // "1,234" is no German amount: the file is in the C notation, where
        // "1.500" is 1.50.
        {"de_DE", {"1,234", "2,500", "1.500"}, {1234, 2500, 1.5}},
        // A fraction of a cent is not rounded away.
        {"en_US", {"5.25", "1.005"}, {}, 1, "The amount \"1.005\" has more than two decimal places."},
        {"de_DE",
         {"5,25", "1,005"},
         {},
         1,
         "The amount \"1,005\" is written in another number format than the amount \"5,25\" on line %1.",
         0},
        // In the user's notation, as before.
        {"en_US", {"1,234.56", "-12.34", "7"}, cents},
        {"de_DE", {"1.234,56", "-12,34", "7"}, cents},
        {"fr_FR", {"1 234,56", "-12,34", "7"}, cents},
        // Zeros past the cent are no decimals, in either notation: a
        // four-decimal cell format reads at its value.
        {"en_US", {"-45.6700", "12.5000", "1,234.5600", "0.100"}, {-45.67, 12.5, 1234.56, 0.1}},
        {"de_DE", {"-45,6700", "12,5000", "1.234,5600"}, {-45.67, 12.5, 1234.56}},
        {"fr_FR", {"-45,6700", "12,5000", "1 234,5600"}, {-45.67, 12.5, 1234.56}},
        {"de_DE", {"-45.6700", "12.5000", "1,234.5600", "7"}, {-45.67, 12.5, 1234.56, 7}},
        {"fr_FR", {"-45.6700", "12.5000", "1,234.5600", "7"}, {-45.67, 12.5, 1234.56, 7}},
        // A real digit past the cent is refused, and said to be one in
        // whichever notation the file is read.
        {"en_US", {"5.25", "12.3456"}, {}, 1, "The amount \"12.3456\" has more than two decimal places."},
        {"en_US", {"5.25", "1.0050"}, {}, 1, "The amount \"1.0050\" has more than two decimal places."},
        {"de_DE", {"5,25", "12,3456"}, {}, 1, "The amount \"12,3456\" has more than two decimal places."},
        {"fr_FR", {"5,25", "12,3456"}, {}, 1, "The amount \"12,3456\" has more than two decimal places."},
        {"de_DE", {"5.25", "12,3456"}, {}, 1, "The amount \"12,3456\" has more than two decimal places."},
        {"fr_FR", {"5.25", "12,3456"}, {}, 1, "The amount \"12,3456\" has more than two decimal places."},
        {"de_DE", {"5.25", "12.3456"}, {}, 1, "The amount \"12.3456\" has more than two decimal places."},
    };
    return cases;
}

TEST_F(FileNotations, AThousandsGroupIsNeverReadAsDecimalsInAFile) {
    expectCases({Road::Delimited, Road::Accounts, Road::QIF, Road::IIF}, thousandsFiles());
}

TEST_F(FileNotations, AThousandsGroupIsNeverReadAsDecimalsInAPaymentImport) {
    expectCases({Road::PayPal, Road::Statement}, thousandsFiles());
}

// A payment history's Gross cell read whole, a currency code or sign beside
// it, in four locales.
TEST_F(FileNotations, APaymentHistoryCellIsReadWholeInFourLocales) {
    struct Case {
        const char* cell;
        std::optional<double> us, de, fr, ch;  // none: refused
    };
    const Case cases[] = {
        {"1 234,56", {}, {}, 1234.56, {}},
        {"EUR 1 234,56", {}, {}, 1234.56, {}},
        {"1 234.56 USD", {}, {}, {}, {}},
        {"1'234.56 CHF", {}, {}, {}, 1234.56},
        {"1,234.56 USD", 1234.56, 1234.56, 1234.56, 1234.56},
        {"- 12.50", -12.5, -12.5, -12.5, -12.5},
        // A "," decimal the user's notation does not write is read all the same.
        {"EUR - 12,50", -12.5, -12.5, -12.5, -12.5},
        {"12.50 -", {}, {}, {}, {}},
        {"12abc 5.00", {}, {}, {}, {}},
        {"\u20AC", {}, {}, {}, {}},
        {"-$7.25 USD", -7.25, -7.25, -7.25, -7.25},
    };
    for (const Case& c : cases) {
        const std::pair<const char*, std::optional<double>> locales[] = {
            {"en_US", c.us}, {"de_DE", c.de}, {"fr_FR", c.fr}, {"de_CH", c.ch}};
        for (const auto& [locale, meant] : locales) {
            PinnedLocale pinned(locale);
            const QString cell = QString::fromUtf8(c.cell);
            const std::string name = std::string(locale) + " \"" + c.cell + "\"";
            if (meant)
                expect(Road::PayPal, {cell}, {*meant}, -1, {}, name);
            else
                expect(Road::PayPal, {cell}, {}, 0,
                       QStringLiteral("The amount \"%1\" cannot be read as a number.").arg(cell), name);
        }
    }
}

// German whole euros: each amount is a thousands group where "." groups
// and decimals with zeros past the cent where it is the decimal point.
const QStringList kWholeEuros{"2.500", "-3.000", "100.000", "45"};
const std::vector<double> kWholeEurosAsGroups{2500, -3000, 100000, 45};
const std::vector<double> kWholeEurosAsDecimals{2.5, -3, 100, 45};

// How "2.500" and "0,100" read both ways, in each locale's own writing.
struct TwoWaysTold {
    const char* locale;
    const char* wholeEuros;  // "2.500"
    const char* tenth;       // "0,100"
};
const TwoWaysTold kTwoWaysTold[] = {
    {"en_US", "reads as 2,500.00 or 2.50", "reads as 100.00 or 0.10"},
    {"en_GB", "reads as 2,500.00 or 2.50", "reads as 100.00 or 0.10"},
    {"de_DE", "reads as 2.500,00 or 2,50", "reads as 100,00 or 0,10"},
    {"fr_FR", "reads as 2\u202F500,00 or 2,50", "reads as 100,00 or 0,10"},
};
const char* const kNoneTells = ", and no other amount of the file tells which is meant.";

// A file that reads two ways, where no amount tells which notation it is
// written in, is never guessed at: it is refused naming the first such
// amount and both its readings, in every locale. Amounts that tell the
// notation decide it, and the others are read in it: whole euros among
// "12,50" as groups, zeros past the cent among "1,234.56" at their value.
// `negated`: what "(45.6700)" is (a payment statement drops parentheses).
std::vector<FileCase> twoWaysFiles(double negated = -45.67) {
    std::vector<FileCase> cases;
    for (const TwoWaysTold& told : kTwoWaysTold) {
        const std::string wholeEuros = std::string("The amount \"2.500\" ") + told.wholeEuros + kNoneTells;
        const std::string tenth = std::string("The amount \"0,100\" ") + told.tenth + kNoneTells;
        static std::deque<std::string> texts;  // the cases keep pointers into them
        const char* wholeEurosTold = texts.emplace_back(wholeEuros).c_str();
        const char* tenthTold = texts.emplace_back(tenth).c_str();
        std::vector<double> withCents = kWholeEurosAsGroups;
        withCents.push_back(12.5);
        cases.push_back({told.locale, kWholeEuros, {}, 0, wholeEurosTold});
        cases.push_back({told.locale, kWholeEuros + QStringList{"12,50"}, withCents});
        cases.push_back({told.locale, QStringList{"12,50"} + kWholeEuros, {12.5, 2500, -3000, 100000, 45}});
        cases.push_back({told.locale,
                         {"-45.6700", "12.5000", "(45.6700)", "1,234.56"},
                         {-45.67, 12.5, negated, 1234.56}});
        cases.push_back({told.locale, {"0,100", "45"}, {}, 0, tenthTold});
    }
    // Whole dollars are no surer than whole euros: "2,500" is 2.50 where ","
    // is the decimal point.
    cases.push_back({"en_US",
                     {"7", "2,500", "-3,000"},
                     {},
                     1,
                     "The amount \"2,500\" reads as 2,500.00 or 2.50, and no other amount of the file tells which is "
                     "meant."});
    cases.push_back({"en_US", {"7", "2,500", "-3,000", "1.5"}, {7, 2500, -3000, 1.5}});
    // Where the others decide, an amount only the other notation reads is
    // told as written in it.
    cases.push_back({"de_DE",
                     {"1,234.56", "0,100"},
                     {},
                     1,
                     "The amount \"0,100\" is written in another number format than the amount \"1,234.56\" on line "
                     "%1.",
                     0});
    return cases;
}

TEST_F(FileNotations, AFileThatReadsTwoWaysIsRefusedUnlessItsAmountsTell) {
    expectCases({Road::QIF, Road::IIF, Road::Accounts}, twoWaysFiles());
}

TEST_F(FileNotations, APaymentImportThatReadsTwoWaysIsRefusedUnlessItsAmountsTell) {
    expectCases({Road::PayPal}, twoWaysFiles());
    expectCases({Road::Statement}, twoWaysFiles(45.67));
}

// The delimited window asks before it writes: there, a file that reads two
// ways is read as the user answers, the question showing its first amounts
// both ways, or not at all on Cancel. A file whose amounts tell is not asked
// about.
TEST_F(FileNotations, TheDelimitedWindowAsksWhichReadingIsMeant) {
    struct Case {
        const char* locale;
        const char* asGroups;    // the first amounts read as groups, as the question shows them
        const char* asDecimals;  // and read as decimals
    };
    const Case cases[] = {
        {"en_US", "2,500.00; -3,000.00; 100,000.00", "2.50; -3.00; 100.00"},
        {"en_GB", "2,500.00; -3,000.00; 100,000.00", "2.50; -3.00; 100.00"},
        {"de_DE", "2.500,00; -3.000,00; 100.000,00", "2,50; -3,00; 100,00"},
        {"fr_FR", "2\u202F500,00; -3\u202F000,00; 100\u202F000,00", "2,50; -3,00; 100,00"},
    };
    const QString question = QStringLiteral("The amounts of the file can be read in two ways.");
    for (const Case& c : cases) {
        PinnedLocale pinned(c.locale);
        const QStringList groups = QString::fromUtf8(c.asGroups).split(QStringLiteral("; "));
        const QStringList decimals = QString::fromUtf8(c.asDecimals).split(QStringLiteral("; "));
        const QString explanation =
            QStringLiteral("Nothing in the file tells which number format it is written in. Its first amounts read "
                           "as %1, or as %2.")
                .arg(QString::fromUtf8(c.asGroups), QString::fromUtf8(c.asDecimals));
        const struct {
            const char* name;
            QStringList answer;
            std::vector<double> stored;
        } answers[] = {
            {"as groups", {groups.first()}, kWholeEurosAsGroups},
            {"as decimals", {decimals.first()}, kWholeEurosAsDecimals},
            {"cancelled", {QStringLiteral("Cancel")}, {}},
        };
        for (const auto& a : answers) {
            const std::string name = std::string(c.locale) + " " + a.name;
            EXPECT_EQ(import(Road::Delimited, kWholeEuros, a.answer), a.stored) << name;
            const auto asked = std::find_if(ui.shown.begin(), ui.shown.end(),
                                            [&](const ScriptedUi::Shown& s) { return s.text == question; });
            ASSERT_NE(asked, ui.shown.end()) << name;
            EXPECT_EQ(asked->explanation.toStdString(), explanation.toStdString()) << name;
            EXPECT_EQ(asked->buttons, (QStringList{groups.first(), decimals.first(), QStringLiteral("Cancel")}))
                << name;
            EXPECT_FALSE(toldALine()) << name;
            EXPECT_EQ(toldImported(), !a.stored.empty()) << name;
        }
        // Amounts that tell: no question, as before.
        std::vector<double> withCents = kWholeEurosAsGroups;
        withCents.push_back(12.5);
        EXPECT_EQ(import(Road::Delimited, kWholeEuros + QStringList{"12,50"}), withCents) << c.locale;
        EXPECT_EQ(import(Road::Delimited, {"-45.6700", "12.5000", "(45.6700)", "1,234.56"}),
                  (std::vector<double>{-45.67, 12.5, -45.67, 1234.56}))
            << c.locale;
        for (const ScriptedUi::Shown& s : ui.shown)
            EXPECT_NE(s.text, question) << c.locale;
    }
}

}  // namespace
