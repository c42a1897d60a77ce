#include "checks/ui/CheckPrinting.h"
#include "data/CompanySettings.h"
#include "format/AmountsInWords.h"
#include "support/LedgerBuilder.h"
#include "support/LogCapture.h"
#include "support/Pictures.h"

#include "ChecksFixture.h"

#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// A bank account paying a landlord by check, printed by the print command
// in each check kind: 0 the full check (on the application's page setup),
// 1-4 the preprinted layouts (on their own).
struct PrintCommand : ChecksFixture {
    PrintCommand() {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET BankNo = ? WHERE ID = ?"),
                          {QStringLiteral("021000021 12345"), bank});
        file.db().commit();
        CheckPrinting::pageSetup() = [this] { return &globalSetup; };
        dialogs.confirm = true;
    }
    ~PrintCommand() { CheckPrinting::pageSetup() = previousSetup; }

    qint64 payment(double amount, const QString& memo = QStringLiteral("rent"), qint64 checkNumber = 1001) {
        const qint64 id = ledger.transaction({.from = bank, .to = rent, .amount = amount,
                                              .date = QStringLiteral("2026-03-14 00:00:00"), .payee = landlord,
                                              .check = checkNumber, .memo = memo});
        file.db().commit();
        return id;
    }
    // A company address of 40 lines, each the line given with its number.
    static void giveAddress(const QString& line) {
        QStringList address;
        for (int i = 1; i <= 40; ++i)
            address << line.arg(i);
        Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), address.join(QLatin1Char('\n')));
    }
    // The words of the page the command printed in the kind, or none when
    // nothing was printed. Named, the page is kept as a picture when the
    // run keeps pictures.
    QList<PdfWord> print(int kind, qint64 transaction, const QString& picture = {}) {
        file.db().execute(QStringLiteral("UPDATE Dorivori SET CheckPrintFormat = ? WHERE ID = ?"), {kind, bank});
        file.db().commit();
        QFile::remove(dialogs.pdfPath);
        Globals::PrintCheckForTransaction(transaction);
        if (!QFile::exists(dialogs.pdfPath))
            return {};
        if (!picture.isEmpty() && qEnvironmentVariableIsSet("TALLYMOOR_PICTURES_DIR"))
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                               QStringLiteral("-singlefile"), dialogs.pdfPath,
                               picturePath(picture).chopped(4)});
        return pdfWords(dialogs.pdfPath);
    }

    LedgerBuilder ledger;
    qint64 bank = ledger.account({.type = AccountType::Bank, .name = "Checking"});
    qint64 rent = ledger.account({.type = AccountType::Expense, .name = "Rent"});
    qint64 landlord = ledger.person({.first = "Olga", .last = "Landlord"});
    QPrinter globalSetup;
    std::function<QPrinter*()> previousSetup = CheckPrinting::pageSetup();
};

QPageLayout paper(QPageSize::PageSizeId id, double margin = 18,
                  QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    return QPageLayout(QPageSize(id), orientation, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

// What a printer prints of the page.
QRectF printable(const QPageLayout& page) { return QRectF(page.fullRectPoints()) - page.margins(QPageLayout::Point); }

// The words outside the area, and the pairs of words printed over one
// another, by name.
std::string misplaced(const QList<PdfWord>& words, const QRectF& area) {
    QStringList found;
    const QRectF inside = area.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!inside.contains(words[i].box))
            found << words[i].text + QStringLiteral(" outside");
        const QRectF box = words[i].box.adjusted(0.5, 0.5, -0.5, -0.5);
        for (qsizetype j = i + 1; j < words.size(); ++j)
            if (box.intersects(words[j].box))
                found << words[i].text + QStringLiteral(" over ") + words[j].text;
    }
    return found.join(QStringLiteral("; ")).toStdString();
}

// The texts of the words given that the printout lacks.
std::string missing(const QList<PdfWord>& words, const QStringList& expected) {
    QStringList lacking;
    for (const QString& text : expected)
        if (std::none_of(words.cbegin(), words.cend(), [&](const PdfWord& w) {
                // The full check pads its words with stars.
                return QString(w.text).remove(QLatin1Char('*')) == text;
            }))
            lacking << text;
    return lacking.join(QStringLiteral(" ")).toStdString();
}

QStringList wordsOf(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Every kind of check, printed on a paper chosen in the print dialog smaller
// than the page it was set up for: the payee, the date, the amount and its
// words with their cents are printed whole, apart and inside what the
// printer prints of that paper. (On A7 the full check, shrunk as a whole,
// is too small to read: see below.)
TEST(CheckPaperTest, EveryCheckKindFitsThePaperChosenInThePrintDialog) {
    PrintCommand f;
    f.globalSetup.setPageLayout(paper(QPageSize::Letter));
    const qint64 payment = f.payment(1234.56);
    const QStringList expected = QStringList{"Olga", "Landlord", "3/14/2026", "1,234.56"} +
                                 wordsOf(ModDataDoers::getwordsforNumber(1234.56));
    ASSERT_TRUE(expected.contains(QStringLiteral("56/100")));
    const struct {
        const char* name;
        QPageLayout page;
        bool fullCheckReadable;
    } papers[] = {{"A6", paper(QPageSize::A6), true}, {"A7", paper(QPageSize::A7, 12), false}};
    for (const auto& chosen : papers) {
        f.dialogs.paperInDialog = chosen.page;
        for (int kind = chosen.fullCheckReadable ? 0 : 1; kind <= 4; ++kind) {
            const QString name = QStringLiteral("check-kind%1-%2").arg(kind).arg(QLatin1String(chosen.name));
            SCOPED_TRACE(name.toStdString());
            const QList<PdfWord> words = f.print(kind, payment, kind <= 1 ? name + QStringLiteral(".png") : QString());
            EXPECT_EQ(missing(words, expected), "");
            EXPECT_EQ(misplaced(words, printable(chosen.page)), "");
        }
    }
    EXPECT_TRUE(f.ui.messages().isEmpty());
}

// On the A4 page a format is set up for, the widest amount in words and a
// memo of 200 characters stay inside the margins, the cents with them.
TEST(CheckPaperTest, TheWidestWordsAndALongMemoStayInsideTheMargins) {
    PrintCommand f;
    const double widest = 777777777777.77;
    QString memo;
    for (int i = 0; memo.size() < 200; ++i)
        memo += QStringLiteral("Invoice%1 ").arg(1000 + i);
    memo = memo.left(200);
    const qint64 payment = f.payment(widest, memo);
    const QPageLayout a4 = paper(QPageSize::A4);
    f.globalSetup.setPageLayout(a4);
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        if (kind > 0)
            f.storePageSetup(kind, a4);
        const QList<PdfWord> words =
            f.print(kind, payment, kind == 1 ? QStringLiteral("check-widest-words.png") : QString());
        // The full check shortens its memo to its line.
        EXPECT_EQ(missing(words, wordsOf(ModDataDoers::getwordsforNumber(widest)) +
                                     (kind == 0 ? QStringList() : wordsOf(memo))),
                  "");
        EXPECT_EQ(misplaced(words, printable(a4)), "");
    }
}

// A long company address moved beside the amount, printed on A6, where the
// two cannot stay side by side: each prints readably and apart from the other.
TEST(CheckPaperTest, AnAmountBesideALongAddressPrintsApartFromIt) {
    PrintCommand f;
    f.giveAddress(QStringLiteral("Building %1, Long Industrial Estate Road"));
    f.storeLayout(2, QString::fromLatin1(ChecksFixture::kSeed) + QStringLiteral("<5>My Address-150,40,68.4<5>"));
    const qint64 payment = f.payment(1234.56);
    f.dialogs.paperInDialog = paper(QPageSize::A6);
    const QList<PdfWord> words = f.print(2, payment, QStringLiteral("check-address-beside-amount.png"));
    EXPECT_EQ(missing(words, {"1,234.56", "Building", "40,", "56/100"}), "");
    EXPECT_EQ(misplaced(words, printable(f.dialogs.paperInDialog)), "");
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

// A field with no room to be read on the paper chosen in the print dialog
// is named before anything is printed.
TEST(CheckPaperTest, AFieldWithoutRoomToBeReadIsNamedAndNothingPrinted) {
    PrintCommand f;
    f.giveAddress(QStringLiteral("Building %1"));
    f.storeLayout(3, QStringLiteral("<0>Payee-30,40,30<0><1>My Address-30,80,60<1>"));
    const qint64 payment = f.payment(1234.56);
    f.dialogs.paperInDialog = paper(QPageSize::B9);
    EXPECT_TRUE(f.print(3, payment).isEmpty());
    EXPECT_FALSE(QFile::exists(f.dialogs.pdfPath));
    ASSERT_EQ(f.ui.shown.size(), 1);
    EXPECT_EQ(f.ui.shown.first().text, QStringLiteral("The check was not printed."));
    EXPECT_TRUE(f.ui.shown.first().explanation.contains(QStringLiteral("My Address")));
    EXPECT_FALSE(f.ui.shown.first().explanation.contains(QStringLiteral("Payee")));

    // On A6 the address is read, and the check printed.
    f.ui.shown.clear();
    f.dialogs.paperInDialog = paper(QPageSize::A6);
    EXPECT_EQ(missing(f.print(3, payment), {"Olga", "Building", "40"}), "");
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

// The full check shrinks as a whole onto a small paper: a value that would
// print too small to read there, on its own or with the check, is named
// before anything is printed.
TEST(CheckPaperTest, AFullCheckValueTooSmallToReadOnThePaperIsNamedAndNothingPrinted) {
    PrintCommand f;
    Globals::SaveCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("Acme"));
    const qint64 payment = f.payment(1234.56);
    const struct {
        const char* name;
        int addressLines;
        QPageLayout page;
        QStringList named;  // none: the check is printed
    } cases[] = {
        {"A4", 4, paper(QPageSize::A4), {}},
        {"A6 landscape", 4, paper(QPageSize::A6, 18, QPageLayout::Landscape), {}},
        // The address, drawn at 10, is the smallest value here: shrunk with
        // the check to under 5 points, still read.
        {"A6", 4, paper(QPageSize::A6), {}},
        // Shrunk with the check onto A7, the company's name and address
        // (drawn smallest) fall under the floor.
        {"A7", 4, paper(QPageSize::A7, 12), {"Company Name", "My Address"}},
        // Forty lines cannot be read in the address's part of the check on
        // any paper.
        {"A4 40 lines", 40, paper(QPageSize::A4), {"My Address"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList address;
        for (int i = 1; i <= c.addressLines; ++i)
            address << QStringLiteral("Building %1").arg(i);
        Globals::SaveCompanySetting(QStringLiteral("CompanyAddress"), address.join(QLatin1Char('\n')));
        f.dialogs.paperInDialog = c.page;
        f.ui.shown.clear();
        const QList<PdfWord> words =
            f.print(0, payment, QStringLiteral("full-check-%1.png").arg(QLatin1String(c.name)).replace(' ', '-'));
        if (c.named.isEmpty()) {
            EXPECT_EQ(missing(words, {"Acme", "Building", QString::number(c.addressLines), "Olga", "1,234.56", "56/100",
                                      "rent"}),
                      "");
            EXPECT_EQ(misplaced(words, printable(c.page)), "");
            EXPECT_TRUE(f.ui.shown.isEmpty());
            continue;
        }
        EXPECT_FALSE(QFile::exists(f.dialogs.pdfPath));
        ASSERT_EQ(f.ui.shown.size(), 1);
        EXPECT_EQ(f.ui.shown.first().text, QStringLiteral("The check was not printed."));
        EXPECT_TRUE(
            f.ui.shown.first().explanation.contains(QStringLiteral("print %1 readably").arg(c.named.join(", "))))
            << f.ui.shown.first().explanation.toStdString();
    }
}

// The pairs of words on one line (their boxes share a height) that touch or
// overlap, by name.
std::string touching(const QList<PdfWord>& words) {
    QStringList found;
    for (qsizetype i = 0; i < words.size(); ++i)
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const QRectF& a = words[i].box;
            const QRectF& b = words[j].box;
            if (a.bottom() <= b.top() || b.bottom() <= a.top())
                continue;
            if (std::max(a.left(), b.left()) - std::min(a.right(), b.right()) < 1)
                found << words[i].text + QStringLiteral(" / ") + words[j].text;
        }
    return found.join(QStringLiteral("; ")).toStdString();
}

// Fields stored in the paper's margins on a small paper, where their frames
// cannot stay apart and are forced into the printable area side by side:
// every two texts on a line keep a gap between them (the amount's words and
// the check number never read as one word), and the fitting never asks the
// font for a size it cannot have.
TEST(CheckPaperTest, FieldsForcedApartOnASmallPaperKeepAGapBetweenTheirTexts) {
    PrintCommand f;
    const qint64 payment = f.payment(0.01, QStringLiteral("rent"), 1);
    f.dialogs.paperInDialog = paper(QPageSize::A6);
    // Side by side in the bottom margin, in the top corner and in the
    // bottom corner: no room above or below lets them stand one over the other.
    const char* const layouts[] = {
        "<0>Amount Text-30,415,76<0><1>Check Number-80,415,40<1>",
        "<0>Amount Text-2,2,76<0><1>Check Number-60,2,40<1>",
        "<0>Amount Text-240,415,76<0><1>Check Number-290,415,40<1><2>Amount-280,2,46<2>",
    };
    int n = 0;
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        f.storeLayout(4, QString::fromLatin1(layout));
        LogCapture log;
        const QList<PdfWord> words = f.print(4, payment, QStringLiteral("check-type4-margins-A6-%1.png").arg(++n));
        EXPECT_EQ(missing(words, {"and", "01/100", "1"}), "");
        EXPECT_EQ(touching(words), "");
        EXPECT_EQ(misplaced(words, printable(f.dialogs.paperInDialog)), "");
        for (const LogCapture::Logged& entry : log.logged)
            EXPECT_FALSE(entry.text.contains(QStringLiteral("Point size"))) << entry.text.toStdString();
    }
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

// The smallest check number a file can hold prints with one minus sign.
TEST(CheckPaperTest, TheSmallestCheckNumberPrintsWithOneSign) {
    PrintCommand f;
    f.globalSetup.setPageLayout(paper(QPageSize::Letter));
    f.storeLayout(1, QString::fromLatin1(ChecksFixture::kSeed) + QStringLiteral("<5>Check Number-300,30,40<5>"));
    const qint64 smallest = std::numeric_limits<qint64>::min();
    const qint64 payment = f.payment(12, QStringLiteral("rent"), smallest);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const QList<PdfWord> words = f.print(kind, payment);
        EXPECT_NE(findWord(words, QStringLiteral("-9223372036854775808")), nullptr);
        for (const PdfWord& w : words)
            EXPECT_FALSE(w.text.contains(QStringLiteral("--"))) << w.text.toStdString();
    }
}

}  // namespace
