/*
 * Builds three rows of label, account box and status picture on a window's page and keeps the
 * pictures in step with the boxes. The constructor leaves the boxes empty, so the owner has to
 * call loadaccounts() to fill them from the saved preference. From then on an edit in a box leads
 * through boxChanged() to updatestatusicons(), which takes choice(), has
 * PaymentImport::checkAccounts() judge it into statusesokay and draws the result. A writer takes
 * the IDs from accounts() once that check has passed.
 */
#include "import/ui/PaymentAccountsPanel.h"

#include "base/FailureLog.h"
#include "controls/LayoutFont.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/ui/ComboPickerTarget.h"
#include "data/ModPrefs.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

// The two status pictures: a green tick and a red cross on a round badge.
QPixmap statusPicture(bool success) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(success ? QColor(46, 160, 67) : QColor(207, 34, 46));
    // The half-pixel inset keeps the smoothed edge of the circle within the 16 by 16 picture.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    if (success) {
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
    } else {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return picture;
}

}  // namespace

PaymentAccountsPanel::PaymentAccountsPanel(QWidget* page, const Layout& layout) : QObject(page) {
    // These arrays let one loop fill the separately named members. Their order is the slot order
    // of PaymentImport (receiving, income, fees) and has to match box() and canvas(); a swap would
    // check an account against the wrong type.
    QLabel** labels[] = {&StaticText7, &StaticText8, &StaticText9};
    QComboBox** boxes[] = {&CombPPAccount, &CombINCaccount, &CombFeesAccount};
    QLabel** canvases[] = {&Canvas1, &Canvas2, &Canvas3};
    static const char* const kBoxNames[] = {"CombPPAccount", "CombINCaccount", "CombFeesAccount"};
    for (int slot = 0; slot < PaymentImport::kSlots; ++slot) {
        auto* label = new QLabel(layout.labels[slot], page);
        label->setGeometry(layout.labelLeft, layout.labelTops[slot], 131, 20);
        label->setAlignment(layout.labelAlignment);
        label->setFont(LayoutFont::font(layout.labelPixels));
        *labels[slot] = label;

        auto* box = new QComboBox(page);
        box->setObjectName(QLatin1String(kBoxNames[slot]));
        box->setGeometry(layout.boxLeft, layout.boxTops[slot], 190, 20);
        // Comes before the line edit and the completer are used: a combo box that is not editable
        // has neither, and both calls would return null.
        box->setEditable(true);
        holdWholeTexts(box->lineEdit());
        // Typed text is never added as a row, so the text can differ from every account in the
        // list; choice() deals with that case.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        // Both signals are needed: typing can change the text while the selected row stays the
        // same, and the picture has to follow either change.
        connect(box, &QComboBox::currentIndexChanged, this, &PaymentAccountsPanel::boxChanged);
        connect(box, &QComboBox::editTextChanged, this, &PaymentAccountsPanel::boxChanged);
        *boxes[slot] = box;

        auto* canvas = new QLabel(page);
        canvas->setGeometry(layout.canvasLeft, layout.canvasTops[slot], 16, 16);
        *canvases[slot] = canvas;
    }
}

QComboBox* PaymentAccountsPanel::box(int slot) const {
    return slot == 0 ? CombPPAccount : slot == 1 ? CombINCaccount : CombFeesAccount;
}

QLabel* PaymentAccountsPanel::canvas(int slot) const { return slot == 0 ? Canvas1 : slot == 1 ? Canvas2 : Canvas3; }

void PaymentAccountsPanel::loadaccounts() {
    const std::array<qint64, PaymentImport::kSlots> saved = PaymentImport::savedAccounts(ModPrefs::PayPalImportSettings);
    // Filling changes rows and texts, and each change would reach boxChanged() and check boxes
    // that are not filled yet. The flag holds those checks back until the single one at the end.
    filling_ = true;
    for (int slot = 0; slot < PaymentImport::kSlots; ++slot) {
        // Caught per slot, so a box that fails to fill is logged and the remaining ones are still
        // filled. It also makes sure that filling_ is cleared after the loop; left true, it would
        // stop the pictures from following the boxes.
        try {
            Globals::LoadInfoToCombo(box(slot), 0, saved[slot], QString(), -2, 0);
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "PaymentAccountsPanel::loadaccounts", e);
        }
    }
    filling_ = false;
    // The fill's selections count as changes: the pictures show at once.
    updatestatusicons(false);
}

PaymentImport::Choice PaymentAccountsPanel::choice() const {
    PaymentImport::Choice out;
    for (int slot = 0; slot < PaymentImport::kSlots; ++slot) {
        const QComboBox* b = box(slot);
        const int row = b->currentIndex();
        // Editing the text does not move the current row. With "Checking" selected and the text
        // cut to "Check", the row is still current, but the slot stays empty instead of passing an
        // account the user no longer sees.
        if (row >= 0 && b->currentText() == b->itemText(row))
            out[slot] = ComboPickerTarget::rowTag(b, row);
    }
    return out;
}

// An empty slot becomes -1: a choice of 12, none and 7 gives 12, -1 and 7. Nothing is checked
// here, so call updatestatusicons() first and go on only when it returns true.
std::array<qint64, PaymentImport::kSlots> PaymentAccountsPanel::accounts() const {
    std::array<qint64, PaymentImport::kSlots> ids{};
    const PaymentImport::Choice chosen = choice();
    for (int slot = 0; slot < PaymentImport::kSlots; ++slot)
        ids[slot] = chosen[slot].value_or(-1);
    return ids;
}

bool PaymentAccountsPanel::updatestatusicons(bool showMessages) {
    // Any messages are shown inside this call, before the pictures below change.
    const bool ok = PaymentImport::checkAccounts(choice(), statusesokay, showMessages);
    for (int slot = 0; slot < PaymentImport::kSlots; ++slot) {
        QLabel* c = canvas(slot);
        // The name is kept beside the pixmap because picture() reads the state back from this
        // property.
        c->setProperty("picture", statusesokay[slot] ? QStringLiteral("success") : QStringLiteral("problem"));
        c->setPixmap(statusPicture(statusesokay[slot]));
        c->update();
    }
    return ok;
}

QString PaymentAccountsPanel::picture(int slot) const { return canvas(slot)->property("picture").toString(); }

// Runs while the user types, so a failing account only changes its picture; messages here would
// interrupt the typing.
void PaymentAccountsPanel::boxChanged() {
    if (!filling_)
        updatestatusicons(false);
}
