/*
 * Drives a form with its text, switch, dropdown and date fields by key presses, clicks and
 * setValue(), and compares the values it would submit, the messages it shows and the changes it
 * reports. A form test adds its fields to a FormWindow, shows it, acts and then looks at values(),
 * errorText() or a spy on changed(). Order matters: a field hidden before the window appears has
 * never been shown and is left out of values() and validate(), and a spy created after the set-up
 * counts only the changes under test. The last test covers a button that swaps its caption for a
 * spinner, apart from any form.
 */
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/progress_spinner.h"
#include "support/drawn_text.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace widgettest;

namespace
{

// A shown window holding one form.
struct FormWindow {
    // The initial values are given to the form before it has fields; a field finds its own by key
    // when it is added. The window is not shown yet, so a test can still add and hide fields.
    explicit FormWindow(QVariantMap initial = {}) : form(new Form(std::move(initial)))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(form);
        window.resize(600, 800);
    }
    void show()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The validators are in place before the form takes the field over, and the field is returned
    // so that a test can reach its controls.
    TextFormField *text(const QString &key, TextFieldOptions options = {}, QList<FieldValidator> checks = {})
    {
        auto *field = new TextFormField(key, options);
        field->setValidators(std::move(checks));
        return form->add(field);
    }

    QWidget window;
    // Adding the form to the window's layout makes it a child of the window, which deletes it.
    Form *form;
};

// Sends real key presses, so input filters and change signals work as they do for a user. The text
// goes in at the cursor and does not replace what is there, which is why tests clear a filled
// field first. Empty text sends no key at all.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

TEST(Form, ChecksRunOnlyOnSubmitAndShowTheirMessageUnderTheField)
{
    struct Case {
        const char *name;
        const char *email;
        const char *nameError;
        const char *emailError;
    };
    const Case cases[] = {
        {"", "", "Pflichtfeld", "Pflichtfeld"},
        {"   ", "max@example.de ", "Pflichtfeld", "Ungültige E-Mail-Adresse"},
        {"Max", "max@", "", "Ungültige E-Mail-Adresse"},
        {"Max", "max@example.de", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.email);
        FormWindow w;
        auto *name = w.text("name", {.label = "Name"}, {requiredValidator()});
        auto *email = w.text("email", {.label = "E-Mail"}, {requiredValidator(), emailValidator()});
        w.show();
        type(name->lineEdit(), QString::fromUtf8(c.name));
        type(email->lineEdit(), QString::fromUtf8(c.email));
        // typing alone shows nothing
        EXPECT_EQ(name->errorText(), "");
        EXPECT_EQ(email->errorText(), "");

        // The first character of an empty C string is its terminator, 0, so the form is expected
        // to be valid only when both messages are empty.
        const bool expectValid = !*c.nameError && !*c.emailError;
        EXPECT_EQ(w.form->validate(), expectValid);
        EXPECT_EQ(name->errorText(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(email->errorText(), QString::fromUtf8(c.emailError));
        if (*c.emailError) {
            // the message is on screen, below the input
            QLabel *shown = nullptr;
            for (auto *label : email->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == QString::fromUtf8(c.emailError))
                    shown = label;
            ASSERT_NE(shown, nullptr);
            // Both positions are mapped to the window, because y() alone is relative to each
            // widget's own parent.
            EXPECT_GT(shown->mapTo(&w.window, QPoint()).y(),
                      email->lineEdit()->mapTo(&w.window, QPoint()).y());
        }
    }
}

TEST(Form, AMessageStaysUntilTheNextSubmitAndThenClears)
{
    FormWindow w;
    auto *name = w.text("name", {}, {requiredValidator()});
    w.show();
    EXPECT_FALSE(w.form->validate());
    // "Max" would pass the check, but typing does not run it again, so the old message stands
    // until validate() is called.
    type(name->lineEdit(), "Max");
    EXPECT_EQ(name->errorText(), "Pflichtfeld");
    EXPECT_TRUE(w.form->validate());
    EXPECT_EQ(name->errorText(), "");
}

TEST(Form, AValueSetForTheUserIsCheckedAgainWhileAMessageShows)
{
    // at least 10, as a cash field asks for the amount due
    const FieldValidator atLeastTen = [](const QVariant &value) -> std::optional<QString> {
        // Text that is not a number leaves ok false and is refused with the same message as an
        // amount below 10; exactly 10 passes.
        bool ok = false;
        const double amount = value.toString().toDouble(&ok);
        if (ok && amount >= 10)
            return std::nullopt;
        return QStringLiteral("Mindestens 10 eingeben");
    };
    struct Case {
        const char *name;
        const char *typed;
        bool submitted;  // validate() ran on what was typed
        const char *set; // then set by code, as a button does
        const char *message;
    };
    // What counts is whether a message is showing when the value is set. A submitted 5 is refused,
    // so setting 9 checks again and keeps the message, while 10 clears it. A submitted 12 passes,
    // so setting 3 stays silent although a submit would refuse it.
    const Case cases[] = {
        {"a refused value set to one that passes clears", "5", true, "10", ""},
        {"a refused value set to another refused one tells again", "5", true, "9", "Mindestens 10 eingeben"},
        {"a passing value set to a refused one waits for the submit", "12", true, "3", ""},
        {"a field never checked shows nothing", "5", false, "3", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormWindow w;
        auto *cash = w.text("cash", {.label = "Betrag"}, {atLeastTen});
        w.show();
        type(cash->lineEdit(), QString::fromUtf8(c.typed));
        if (c.submitted)
            w.form->validate();
        // Created after the typing, so that only the one setValue() is counted.
        QSignalSpy changes(w.form, &Form::changed);
        w.form->setValue("cash", QString::fromUtf8(c.set));
        EXPECT_EQ(cash->errorText(), QString::fromUtf8(c.message));
        // The line edit's "error" property has to agree with the message, set while one shows and
        // unset otherwise.
        EXPECT_EQ(cash->lineEdit()->property("error").toBool(), *c.message != 0);
        EXPECT_EQ(changes.size(), 1);
    }
}

TEST(Form, HiddenFieldsKeepTheirValueAndNeverShownFieldsSubmitNothing)
{
    FormWindow w({{"company_name", "Alt GmbH"}, {"name", "Meier"}});
    auto *company = w.form->add(new SwitchFormField("is_company", "Firma"));
    auto *name = w.text("name", {}, {requiredValidator()});
    auto *companyName = w.text("company_name", {}, {requiredValidator()});
    // Hidden explicitly before the window is shown; otherwise the field would appear with it and
    // count as shown.
    companyName->hide();
    // The link between switch and field is made here; the form only sees that a field is shown or
    // hidden.
    QObject::connect(company, &FormField::valueChanged,
                     [companyName](const QVariant &on) { companyName->setVisible(on.toBool()); });
    w.show();

    // never shown: no value, even though the initial map names one, and no check
    EXPECT_FALSE(w.form->values().contains("company_name"));
    EXPECT_EQ(w.form->values().value("name"), "Meier");
    EXPECT_TRUE(w.form->validate());

    // This first showing brings out the initial value kept so far, and from here on the field
    // takes part in the submit.
    click(company->button());
    ASSERT_TRUE(companyName->isVisible());
    EXPECT_EQ(companyName->text(), "Alt GmbH");
    companyName->lineEdit()->clear();
    EXPECT_FALSE(w.form->validate());
    type(companyName->lineEdit(), "Neu AG");

    // hidden again: the last value stays and is submitted, the field is no longer checked
    click(company->button());
    EXPECT_FALSE(companyName->isVisible());
    EXPECT_EQ(w.form->values().value("company_name"), "Neu AG");
    EXPECT_EQ(w.form->values().value("is_company"), false);
    // Both required fields are now empty, but only the visible one may fail the submit.
    name->lineEdit()->clear();
    companyName->setValue(QString());
    EXPECT_FALSE(w.form->validate()); // the visible name still counts
    EXPECT_EQ(companyName->errorText(), "");
    type(name->lineEdit(), "Max");
    EXPECT_TRUE(w.form->validate());
}

TEST(Form, SetValueActsAsTypedAndTheSwitchSubtitleFollows)
{
    FormWindow w;
    // The subtitle comes from this function, called with the switch's state. The form has no
    // initial value for the key, so the switch starts off.
    auto *mandate = w.form->add(new SwitchFormField("sepa", "SEPA-Mandat", [](bool on) {
        return on ? QStringLiteral("Mandat liegt vor") : QStringLiteral("Kein Mandat");
    }));
    // A multi-line field is reached through textEdit(), not through lineEdit().
    auto *note = w.text("note", {.multiLine = true});
    w.show();
    QSignalSpy changes(w.form, &Form::changed);

    EXPECT_EQ(mandate->subtitle(), "Kein Mandat");
    w.form->setValue("sepa", true);
    EXPECT_EQ(mandate->subtitle(), "Mandat liegt vor");
    EXPECT_TRUE(mandate->button()->isChecked());
    w.form->setValue("note", "Zeile 1\nZeile 2");
    EXPECT_EQ(note->textEdit()->toPlainText(), "Zeile 1\nZeile 2");
    w.form->setValue("sepa", true); // no change, no signal

    // Three calls, two reports: setting the switch to true a second time must not add one. Each
    // report carries the field's key and its new value.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).at(0), "sepa");
    EXPECT_EQ(changes.at(0).at(1), true);
    EXPECT_EQ(changes.at(1).at(0), "note");
    EXPECT_EQ(changes.at(1).at(1), "Zeile 1\nZeile 2");
    EXPECT_EQ(w.form->values().value("note"), "Zeile 1\nZeile 2");
}

TEST(Form, AValuePutInFromOutsideShowsItsStartUnlessTheUserIsTyping)
{
    FormWindow w;
    auto *title = w.text("title");
    auto *other = w.text("other");
    w.show();
    const QString longTitle =
        QStringLiteral("Abbruch- und Entsorgungsbetrieb mit einer sehr langen Bezeichnung, "
                       "die auf schmalen Fenstern umbrechen muss");
    // The focus sits in another field, so the value set next counts as coming from outside.
    other->lineEdit()->setFocus();
    w.form->setValue("title", longTitle);
    // QLineEdit::setText() leaves the cursor at the end, which scrolls a long text out of view at
    // its start, so the field has to bring the cursor back to 0.
    EXPECT_EQ(title->lineEdit()->cursorPosition(), 0);
    // drawn from the field's left edge, not scrolled to its end
    const auto runs = testsupport::drawnTextRuns(title->lineEdit());
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_GE(runs.first().box.left(), 0.0);

    // The extra character puts the focus in the field and makes its text differ, so setting the
    // title again is a real change. With the user in the field, the cursor stays at the end.
    type(title->lineEdit(), QStringLiteral("!"));
    w.form->setValue("title", longTitle);
    EXPECT_EQ(title->lineEdit()->cursorPosition(), longTitle.size());
}

TEST(Form, NumberFiltersRefuseWhatDoesNotFit)
{
    struct Case {
        bool weight;
        const char *typed;
        const char *shown;
    };
    // The decimal filter allows two places and the weight filter three, after a comma or a point.
    // A key that does not fit is dropped, not rounded: 12,345 stays at 12,34. Typing goes on after
    // a refused key, so 1a2 ends as 12.
    const Case cases[] = {
        {false, "12,34", "12,34"}, {false, "12,345", "12,34"}, {false, "1.5.", "1.5"},
        {false, "1a2", "12"},      {true, "12,345", "12,345"}, {true, "0,1234", "0,123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weight ? "weight " : "decimal ") + c.typed);
        FormWindow w;
        auto *field = w.text(
            "amount", {.suffixText = "€", .filter = c.weight ? weightInputFilter() : decimalInputFilter()});
        w.show();
        QSignalSpy changes(w.form, &Form::changed);
        type(field->lineEdit(), c.typed);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(w.form->values().value("amount"), c.shown);
        // a refused key press reports no change
        EXPECT_EQ(changes.size(), qsizetype(strlen(c.shown)));
    }
}

TEST(Form, RefusedKeyLeavesTheCursorWhereItWas)
{
    FormWindow w;
    auto *field = w.text("amount", {.filter = decimalInputFilter()});
    w.show();
    type(field->lineEdit(), "12,50");
    // Between the 1 and the 2. A cursor that jumped to the end on the refused x would put the
    // following 0 there, giving something other than 102,50.
    field->lineEdit()->setCursorPosition(1);
    QTest::keyClicks(field->lineEdit(), "x");
    EXPECT_EQ(field->text(), "12,50");
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 1);
    QTest::keyClicks(field->lineEdit(), "0");
    EXPECT_EQ(field->text(), "102,50");
}

TEST(Form, DropdownKeepsAValueThatIsNotAmongItsItems)
{
    const QList<DropdownItem> roles{{"admin", "Administrator", "admin_panel_settings"},
                                    {"driver", "Fahrer", "local_shipping"}};
    FormWindow w({{"role", "legacy_role"}});
    auto *role = w.form->add(new DropdownFormField("role", roles, {.label = "Rolle", .clearable = true}));
    role->setValidators({requiredValidator()});
    w.show();

    // held and submitted, but shown as no selection: the raw value may be a record id
    EXPECT_EQ(w.form->values().value("role"), "legacy_role");
    EXPECT_EQ(role->comboBox()->currentIndex(), -1);
    EXPECT_EQ(role->comboBox()->placeholderText(), "");
    EXPECT_EQ(role->comboBox()->currentText(), "");
    // The required check looks at the value held, not at the empty box, so an unknown value
    // passes.
    EXPECT_TRUE(w.form->validate());
    role->setItems(roles); // new items do not lose it
    EXPECT_EQ(role->value(), "legacy_role");

    QSignalSpy changes(w.form, &Form::changed);
    role->comboBox()->setFocus();
    QTest::keyClick(role->comboBox(), Qt::Key_Down); // picks the first item
    EXPECT_EQ(role->value(), "admin");
    EXPECT_EQ(role->comboBox()->currentText(), "Administrator");

    ASSERT_TRUE(role->clearButton()->isVisible());
    click(role->clearButton());
    // Clearing leaves a null value, which fails the required check that the unknown value passed.
    EXPECT_TRUE(role->value().isNull());
    EXPECT_FALSE(role->clearButton()->isVisible());
    EXPECT_FALSE(w.form->validate());
    EXPECT_EQ(role->errorText(), "Pflichtfeld");
    // The pick and the clearing are one change each; the second reports the null value.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes.at(1).at(1).isNull());
}

TEST(Form, DropdownShowsNoRecordIdBeforeItsItemsArrive)
{
    FormWindow w({{"client", "k3m9x2p0q1w8e7r"}});
    auto *client =
        w.form->add(new DropdownFormField("client", {}, {.label = "Kunde", .hint = "Kunde wählen"}));
    w.show();

    // With no items to look the value up in, the box shows its hint while the field keeps the
    // value.
    EXPECT_EQ(client->comboBox()->currentText(), "");
    EXPECT_EQ(client->comboBox()->placeholderText(), "Kunde wählen");
    EXPECT_EQ(client->value(), "k3m9x2p0q1w8e7r");

    // Once an item with the held value arrives, its label appears without the value having been
    // set again.
    client->setItems({{"a1", "Anders GmbH"}, {"k3m9x2p0q1w8e7r", "Berger KG"}});
    EXPECT_EQ(client->comboBox()->currentText(), "Berger KG");
    EXPECT_EQ(client->value(), "k3m9x2p0q1w8e7r");
}

// A choice longer than the box ends in "…" inside it; one that fits is drawn whole.
TEST(Form, DropdownShortensAChoiceLongerThanItsBox)
{
    const QString name = "Abbruch- und Entsorgungsbetrieb mit einer sehr langen Bezeichnung, die auf "
                         "schmalen Fenstern umbrechen muss";
    for (const auto &[width, whole] : {std::pair{1600, true}, std::pair{360, false}}) {
        SCOPED_TRACE(width);
        FormWindow w({{"client", "c1"}});
        auto *client = w.form->add(new DropdownFormField("client", {{"c1", name}}, {.label = "Kunde"}));
        w.window.resize(width, 400);
        w.show();
        settle();
        QComboBox *combo = client->comboBox();
        QStringList shown;
        // currentText() would return the full label at either width, so the text is taken from
        // what the box paints.
        for (const auto &run : testsupport::drawnTextRuns(combo)) {
            shown.append(run.text);
            EXPECT_LE(run.box.right(), combo->width()) << run.text.toStdString();
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        if (whole) {
            EXPECT_EQ(shown.first(), name);
        } else {
            EXPECT_TRUE(shown.first().endsWith(QChar(0x2026))) << shown.first().toStdString();
            // Without its last character, the ellipsis, the painted text must be the beginning of
            // the name, so the cut is at the end and not in the middle.
            EXPECT_TRUE(name.startsWith(shown.first().chopped(1))) << shown.first().toStdString();
        }
    }
}

TEST(Form, DateFieldMayBeEmptyAndShowsTheGermanDate)
{
    FormWindow w({{"since", QDate(2024, 3, 1)}});
    auto *empty = w.form->add(new DateFormField("until", {.label = "Bis"}));
    auto *since = w.form->add(new DateFormField("since", {.label = "Seit"}));
    empty->setValidators({requiredValidator()});
    w.show();

    // An empty date that is on screen is submitted as a null value under its key, unlike a field
    // that was never shown, whose key is missing.
    EXPECT_TRUE(w.form->values().contains("until"));
    EXPECT_TRUE(w.form->values().value("until").isNull());
    EXPECT_EQ(empty->text(), "");
    EXPECT_FALSE(empty->clearButton()->isVisible());
    EXPECT_EQ(since->text(), "01.03.2024");
    EXPECT_EQ(w.form->values().value("since"), QDate(2024, 3, 1));
    EXPECT_FALSE(w.form->validate());
    EXPECT_EQ(empty->errorText(), "Pflichtfeld");

    // a click opens the calendar in German, on the field's date
    click(since->lineEdit());
    QCalendarWidget *calendar = since->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->locale().language(), QLocale::German);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
    QSignalSpy changes(w.form, &Form::changed);
    calendar->setSelectedDate(QDate(2024, 3, 15));
    // The key goes to the inner widget that has the calendar's focus, if there is one. Return
    // confirms the marked day, and marking and confirming together may report only one change.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    settle();
    EXPECT_EQ(since->calendar(), nullptr);
    EXPECT_EQ(since->text(), "15.03.2024");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(1), QDate(2024, 3, 15));

    click(since->clearButton());
    EXPECT_TRUE(w.form->values().value("since").isNull());
    EXPECT_EQ(since->text(), "");
}

TEST(Form, DateFieldHoldsARealDateOrNothing)
{
    // To Qt, Julian day 0 is a valid QDate, so isValid() alone would not keep it out of the field.
    FormWindow w({{"start", QDate::fromJulianDay(0)}, {"end", QDate(2025, 6, 2)}});
    auto *start = w.form->add(new DateFormField("start", {.label = "Geplanter Start"}));
    auto *end = w.form->add(new DateFormField("end", {.label = "Geplantes Ende"}));
    w.show();
    EXPECT_TRUE(start->value().isNull()); // a stored date of year -4714 is no date
    EXPECT_EQ(start->text(), "");

    // digits typed into the open calendar never reach the field as a date outside its range
    for (const char *typed : {"2", "25", "251120", "99999999", "0"}) {
        SCOPED_TRACE(typed);
        // The same field runs through all the rounds, so each one opens on the date the round
        // before left behind.
        end->openCalendar();
        QCalendarWidget *calendar = end->calendar();
        ASSERT_NE(calendar, nullptr);
        QWidget *target = calendar->focusWidget() ? calendar->focusWidget() : calendar;
        QTest::keyClicks(target, typed);
        // Typed digits can open the calendar's own date editor, which takes the focus, so Return
        // goes to whatever holds the focus by now.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key_Return);
        settle();
        const QDate held = end->date();
        EXPECT_TRUE(held.isValid());
        EXPECT_GE(held.year(), 1900);
        EXPECT_LE(held.year(), 2199);
        EXPECT_EQ(end->text(), held.toString("dd.MM.yyyy"));
        // Return may have left the calendar open; closing it lets the next round start with a
        // fresh one.
        if (end->calendar())
            end->calendar()->close();
        settle();
    }

    // a date outside the range offered by the calendar is refused and the calendar stays open
    end->openCalendar();
    QCalendarWidget *calendar = end->calendar();
    ASSERT_NE(calendar, nullptr);
    const QDate before = end->date();
    // Emitted by hand to offer the field a date outside the calendar's range, which the field
    // itself must refuse.
    Q_EMIT calendar->activated(QDate::fromJulianDay(0));
    settle();
    EXPECT_EQ(end->date(), before);
    EXPECT_NE(end->calendar(), nullptr);
    calendar->close();
}

TEST(Form, DisablingTheFormDisablesEveryControlAndKeepsTheValues)
{
    FormWindow w({{"name", "Max"}, {"active", true}, {"role", "driver"}});
    auto *name = w.text("name");
    auto *active = w.form->add(new SwitchFormField("active", "Aktiv"));
    // Clearable and filled from the start, so that there is a clear button to find disabled below.
    auto *role = w.form->add(new DropdownFormField("role", {{"driver", "Fahrer"}}, {.clearable = true}));
    auto *date = w.form->add(new DateFormField("day", {}));
    w.show();

    w.form->setEnabled(false);
    // The controls are checked one by one, since the user meets these and not the fields around
    // them.
    for (QWidget *control : std::initializer_list<QWidget *>{
             name->lineEdit(), active->button(), role->comboBox(), role->clearButton(), date->lineEdit()})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    QTest::keyClicks(name->lineEdit(), "x");
    click(active->button());
    click(date->lineEdit());
    EXPECT_EQ(date->calendar(), nullptr);
    EXPECT_EQ(name->text(), "Max");
    EXPECT_EQ(name->lineEdit()->text(), "Max");
    // Being disabled does not take a field out of the submit, and neither the key press nor the
    // clicks may have changed a value.
    const QVariantMap values = w.form->values();
    EXPECT_EQ(values.value("name"), "Max");
    EXPECT_EQ(values.value("active"), true);
    EXPECT_EQ(values.value("role"), "driver");

    w.form->setEnabled(true);
    EXPECT_TRUE(name->lineEdit()->isEnabled());
}

TEST(BusyButton, ShowsASpinnerInsteadOfItsTextWhileBusy)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new BusyButton("Speichern");
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Taken while the caption is still there, so the button can be checked not to shrink once its
    // text is gone.
    const int width = button->width();

    button->setBusy(true);
    settle();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), "");
    EXPECT_TRUE(button->spinner()->isVisible());
    EXPECT_EQ(button->spinner()->size(), QSize(20, 20));
    // The visible text is empty now, so the accessible name has to keep the caption for screen
    // readers.
    EXPECT_EQ(button->accessibleName(), "Speichern");
    EXPECT_GE(button->width(), width);
    // A click on the busy button must not arrive, which keeps an action from being started twice.
    click(button);
    EXPECT_EQ(clicks.size(), 0);

    button->setBusy(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Speichern");
    EXPECT_FALSE(button->spinner()->isVisible());
    // The spy still stands at 0, so a total of 1 shows that the button works again and that no
    // earlier click was delivered late.
    click(button);
    EXPECT_EQ(clicks.size(), 1);
}

} // namespace
