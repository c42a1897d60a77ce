#include "controls/ui/TypingFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with a tab bar and a button before its fields, as the program's
// windows have them.
struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs = new QTabWidget);
        tabs->addTab(new QWidget, QStringLiteral("One"));
        layout->addWidget(button = new QPushButton(QStringLiteral("OK")));
        layout->addWidget(popup = new QComboBox);
        popup->addItems({QStringLiteral("Vendor"), QStringLiteral("Customer")});
        layout->addWidget(line = new QLineEdit);
        layout->addWidget(combo = new QComboBox);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("Rent"), QStringLiteral("Office Supplies")});
        layout->addWidget(spin = new QSpinBox);
        layout->addWidget(notes = new QTextEdit);
    }
    void showActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    QWidget window;
    QTabWidget* tabs;
    QPushButton* button;
    QComboBox* popup;
    QLineEdit* line;
    QComboBox* combo;
    QSpinBox* spin;
    QTextEdit* notes;
};

struct Field {
    const char* name;
    std::function<QWidget*(Form&)> control;
    std::function<void(Form&, const QString&)> setText;
    std::function<QString(Form&)> text;
};

const Field kFields[] = {
    {"line edit", [](Form& f) { return f.line; }, [](Form& f, const QString& t) { f.line->setText(t); },
     [](Form& f) { return f.line->text(); }},
    {"editable combo box", [](Form& f) { return f.combo; }, [](Form& f, const QString& t) { f.combo->setEditText(t); },
     [](Form& f) { return f.combo->currentText(); }},
    {"spin box", [](Form& f) { return f.spin; }, [](Form& f, const QString& t) { f.spin->setValue(t.toInt()); },
     [](Form& f) { return f.spin->text(); }},
};

// The field already holds the focus with the caret at its end (the user
// was there before pressing Return): moved into again, the next keys
// replace its text.
TEST(TypingFocusTest, AFieldHoldingTheFocusHasItsTextReplacedByTheNextKeys) {
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        Form form;
        form.showActive();
        field.setText(form, QStringLiteral("12"));
        field.control(form)->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field.control(form)->hasFocus());
        TypingFocus::moveInto(field.control(form));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("34"));
        EXPECT_EQ(field.text(form), QStringLiteral("34"));
    }
}

// Moved into before its window is active, and filled afterwards (an opener
// presets the account after the blank form took the focus): the text the
// field holds when the window comes up is the one selected.
TEST(TypingFocusTest, AFieldOfAWindowNotYetActiveIsSelectedWhenTheFocusArrives) {
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        Form form;
        TypingFocus::moveInto(field.control(form));
        field.setText(form, QStringLiteral("12"));
        form.showActive();
        ASSERT_EQ(QApplication::focusWidget(), field.control(form));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("34"));
        EXPECT_EQ(field.text(form), QStringLiteral("34"));
    }
}

// The first field of the Tab order is the first control that takes typing:
// the tab bar, the button and the pop-up menu before it are passed over, and
// so is a field hidden or disabled.
TEST(TypingFocusTest, TheFirstFieldIsTheFirstControlThatTakesTyping) {
    Form form;
    EXPECT_EQ(TypingFocus::firstField(&form.window), form.line);
    form.line->setEnabled(false);
    EXPECT_EQ(TypingFocus::firstField(&form.window), form.combo);
    form.combo->hide();
    EXPECT_EQ(TypingFocus::firstField(&form.window), form.spin);
    form.spin->setReadOnly(true);
    EXPECT_EQ(TypingFocus::firstField(&form.window), form.notes);
    form.notes->setReadOnly(true);
    EXPECT_EQ(TypingFocus::firstField(&form.window), nullptr);

    EXPECT_FALSE(TypingFocus::takesText(form.popup));
    EXPECT_FALSE(TypingFocus::takesText(form.button));
    EXPECT_EQ(TypingFocus::lineOf(form.combo), form.combo->lineEdit());
}

}  // namespace
