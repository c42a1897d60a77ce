#pragma once

#include "import/PaymentImport.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QWidget;

// The three account boxes of the payment imports with a status picture
// beside each: where they stand and what their labels say differ between
// the windows; filling and checking them does not.
class PaymentAccountsPanel : public QObject {
    Q_OBJECT
public:
    struct Layout {
        std::array<QString, PaymentImport::kSlots> labels;
        int labelLeft = 0, boxLeft = 0, canvasLeft = 0;
        std::array<int, PaymentImport::kSlots> labelTops{}, boxTops{}, canvasTops{};
        int labelPixels = 10;
        Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    };

    PaymentAccountsPanel(QWidget* page, const Layout& layout);

    QComboBox* CombPPAccount;
    QComboBox* CombINCaccount;
    QComboBox* CombFeesAccount;
    QLabel* Canvas1;
    QLabel* Canvas2;
    QLabel* Canvas3;
    QLabel* StaticText7;
    QLabel* StaticText8;
    QLabel* StaticText9;

    std::array<bool, PaymentImport::kSlots> statusesokay{};

    // Refills the boxes with every account and selects the saved ones.
    void loadaccounts();
    // Checks the three boxes (messages when asked), then sets the pictures.
    bool updatestatusicons(bool showMessages);

    QComboBox* box(int slot) const;
    QLabel* canvas(int slot) const;
    // The account each box selects: the tag of its selected row, none when
    // no row is selected or the typed text is not that row's text.
    PaymentImport::Choice choice() const;
    // The chosen IDs, for a writer that runs after a passed check.
    std::array<qint64, PaymentImport::kSlots> accounts() const;
    // "success", "problem", or "" before the first check.
    QString picture(int slot) const;

private:
    void boxChanged();
    bool filling_ = false;
};
