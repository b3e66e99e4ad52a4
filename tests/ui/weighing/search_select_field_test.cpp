// The pick field of the weighing visit: matching in any case and at most 40 rows, picks by mouse and
// keyboard with the focus staying in the editor, a dropped pick failing validation, picks set from
// outside, and the drop-down following the field through a scroll area. Set
// BRANTEL_SCREENSHOT_DIR to keep a rendering of the open drop-down.
#include "core/theme/app_theme.h"
#include "core/widgets/form/form.h"
#include "features/weighing/presentation/widgets/search_select_field.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::waitFor;

namespace
{

QList<SearchSelectItem> clients()
{
    return {{u"c1"_s, u"Müller Bau · Hauptstraße 1, Leipzig"_s},
            {u"c2"_s, u"Schmidt GmbH · Lindenweg 2, Halle"_s},
            {u"c3"_s, u"Bauhof Meier · Am Bau 3, Taucha"_s}};
}

// A shown, active window with a form holding one pick field and a second editor to move the focus
// to; the form sits in a scroll area whose content is taller than the window.
struct PickWindow {
    explicit PickWindow(bool required = true, QList<SearchSelectItem> items = clients())
    {
        AppTheme::apply(*qApp);
        auto *outer = new QVBoxLayout(&window);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addSpacing(100);
        form = new Form;
        field = form->add(new SearchSelectField(u"clientId"_s, u"Kunde *"_s, required));
        field->setItems(std::move(items));
        other = new QLineEdit;
        column->addWidget(form);
        column->addWidget(other);
        column->addSpacing(1200);
        scroll->setWidget(content);
        window.resize(520, 600);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QListWidget *panel() const { return qobject_cast<QListWidget *>(field->popup()); }
    bool panelOpen() const { return field->popup() && field->popup()->isVisible(); }
    void focus()
    {
        field->lineEdit()->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(waitFor([this] { return field->lineEdit()->hasFocus(); }));
    }
    // Typed keys go where the application sends them: the focused widget.
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    void clickRow(int row)
    {
        QListWidget *list = panel();
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QWidget window;
    QScrollArea *scroll = nullptr;
    Form *form = nullptr;
    SearchSelectField *field = nullptr;
    QLineEdit *other = nullptr;
};

QStringList panelRows(QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

} // namespace

TEST(SearchSelectField, MatchesTheTypedTextInAnyCaseInListOrder)
{
    struct Case {
        QString typed;
        QStringList shown;
    };
    const QStringList all = {u"Müller Bau · Hauptstraße 1, Leipzig"_s, u"Schmidt GmbH · Lindenweg 2, Halle"_s,
                             u"Bauhof Meier · Am Bau 3, Taucha"_s};
    const Case cases[] = {
        {u""_s, all},
        {u"BAU"_s, {all[0], all[2]}},
        {u"bAuHoF"_s, {all[2]}},
        {u"LindenWEG 2, h"_s, {all[1]}},
        {u"HALLE"_s, {all[1]}},
        {u"Zement"_s, {}},
    };
    PickWindow w(false);
    w.focus();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w.field->lineEdit()->selectAll();
        w.key(Qt::Key_Backspace);
        if (!c.typed.isEmpty())
            w.type(c.typed);
        EXPECT_EQ(w.field->lineEdit()->text(), c.typed); // the typing went into the field
        EXPECT_EQ(w.field->matchTexts(), c.shown);
        EXPECT_EQ(w.panelOpen(), !c.shown.isEmpty());
        if (w.panelOpen()) {
            EXPECT_EQ(panelRows(w.panel()), c.shown);
        }
        EXPECT_EQ(QApplication::focusWidget(), w.field->lineEdit());
    }
}

TEST(SearchSelectField, OffersAtMostFortyMatches)
{
    QList<SearchSelectItem> many;
    for (int i = 1; i <= 100; ++i)
        many.append({u"k%1"_s.arg(i), u"Kunde %1"_s.arg(i, 3, 10, QChar(u'0'))});
    PickWindow w(true, many);
    w.focus();
    ASSERT_TRUE(w.panelOpen());
    EXPECT_EQ(w.field->matchTexts().size(), SearchSelectField::maxMatches);
    EXPECT_EQ(w.field->matchTexts().first(), u"Kunde 001"_s);
    EXPECT_EQ(w.field->matchTexts().last(), u"Kunde 040"_s);
    EXPECT_EQ(w.panel()->count(), SearchSelectField::maxMatches);

    // 19 entries hold a 5 (005 … 095 and 050 … 059): all of them, in order
    w.type(u"5"_s);
    EXPECT_EQ(w.field->matchTexts().size(), 19);
    EXPECT_EQ(w.field->matchTexts().mid(4, 3), (QStringList{u"Kunde 045"_s, u"Kunde 050"_s, u"Kunde 051"_s}));

    // "kunde 0" matches 99 entries: the first 40 are offered
    w.key(Qt::Key_Backspace);
    w.type(u"KUNDE 0"_s);
    EXPECT_EQ(w.field->matchTexts().size(), SearchSelectField::maxMatches);
    EXPECT_EQ(w.field->matchTexts().last(), u"Kunde 040"_s);
}

TEST(SearchSelectField, AMousePickKeepsTheFocusAndEditingItDropsThePick)
{
    PickWindow w(true);
    QSignalSpy picks(w.field, &SearchSelectField::picked);
    w.focus();
    w.type(u"bau"_s);
    ASSERT_TRUE(w.panelOpen());
    w.clickRow(1);

    EXPECT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.takeFirst().at(0), QVariant(u"c3"_s));
    EXPECT_EQ(w.field->lineEdit()->text(), u"Bauhof Meier · Am Bau 3, Taucha"_s);
    EXPECT_EQ(w.field->selected(), QVariant(u"c3"_s));
    EXPECT_EQ(w.form->values().value(u"clientId"_s), QVariant(u"c3"_s));
    EXPECT_FALSE(w.panelOpen());
    EXPECT_EQ(QApplication::focusWidget(), w.field->lineEdit());
    EXPECT_TRUE(w.form->validate());

    w.key(Qt::Key_Backspace);
    ASSERT_EQ(picks.count(), 1);
    EXPECT_TRUE(picks.takeFirst().at(0).isNull());
    EXPECT_TRUE(w.field->selected().isNull());
    EXPECT_EQ(w.field->lineEdit()->text(), u"Bauhof Meier · Am Bau 3, Tauch"_s);
    EXPECT_TRUE(w.panelOpen()); // editing offers the list again
    // further typing changes nothing more about the pick
    w.type(u"x"_s);
    EXPECT_EQ(picks.count(), 0);

    EXPECT_FALSE(w.form->validate());
    EXPECT_EQ(w.field->errorText(), u"Bitte aus der Liste auswählen"_s);

    // the cross empties the text and drops the pick even with nothing picked
    w.field->clearButton()->click();
    EXPECT_EQ(w.field->lineEdit()->text(), QString());
    ASSERT_EQ(picks.count(), 1);
    EXPECT_TRUE(picks.takeFirst().at(0).isNull());
    EXPECT_EQ(w.field->clearButton()->toolTip(), u"Auswahl löschen"_s);
}

TEST(SearchSelectField, ValidationAsksForAPickFromTheList)
{
    struct Case {
        const char *name;
        bool required;
        QString text;
        QVariant selected;
        QString error; // empty when it passes
    };
    const QString ask = u"Bitte aus der Liste auswählen"_s;
    const Case cases[] = {
        {"required and empty", true, {}, {}, ask},
        {"optional with free text", false, u"Irgendwer"_s, {}, ask},
        {"optional with blanks", false, u"  "_s, {}, ask},
        {"optional and empty", false, {}, {}, {}},
        {"required and picked", true, {}, u"c2"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PickWindow w(c.required);
        if (!c.selected.isNull())
            w.field->setSelected(c.selected);
        if (!c.text.isEmpty()) {
            w.focus();
            w.type(c.text);
        }
        EXPECT_EQ(w.form->validate(), c.error.isEmpty());
        EXPECT_EQ(w.field->errorText(), c.error);
    }
}

TEST(SearchSelectField, APickFromOutsideShowsAfterTheFrame)
{
    PickWindow w(true);
    QSignalSpy picks(w.field, &SearchSelectField::picked);

    w.field->setSelected(u"c2"_s);
    EXPECT_EQ(w.field->selected(), QVariant(u"c2"_s));
    EXPECT_EQ(w.field->lineEdit()->text(), QString()); // not within the same frame
    EXPECT_TRUE(
        waitFor([&w] { return w.field->lineEdit()->text() == u"Schmidt GmbH · Lindenweg 2, Halle"_s; }));

    // two changes within one frame: the last one shows
    w.field->setSelected(u"c1"_s);
    w.field->setSelected(u"c3"_s);
    EXPECT_TRUE(
        waitFor([&w] { return w.field->lineEdit()->text() == u"Bauhof Meier · Am Bau 3, Taucha"_s; }));

    // none while another field has the focus empties the text
    w.other->setFocus();
    ASSERT_TRUE(waitFor([&w] { return w.other->hasFocus(); }));
    w.field->setSelected({});
    EXPECT_TRUE(waitFor([&w] { return w.field->lineEdit()->text().isEmpty(); }));

    // none while the operator types keeps the typing; without the focus the text goes
    struct Case {
        bool focused;
        QString shown;
    };
    for (const Case &c : {Case{true, u"Schm"_s}, Case{false, QString()}}) {
        SCOPED_TRACE(c.focused);
        w.focus();
        w.field->lineEdit()->clear();
        w.type(u"Schm"_s);
        if (!c.focused) {
            w.other->setFocus();
            ASSERT_TRUE(waitFor([&w] { return w.other->hasFocus(); }));
        }
        w.field->setSelected(u"c2"_s);
        w.field->setSelected({});
        testsupport::settle();
        EXPECT_EQ(w.field->lineEdit()->text(), c.shown);
        EXPECT_TRUE(w.field->selected().isNull());
    }

    // a pick whose entry arrives later shows once the entries are there
    w.field->setItems({});
    w.field->setSelected(u"c1"_s);
    testsupport::settle();
    EXPECT_EQ(w.field->lineEdit()->text(), QString());
    w.field->setItems(clients());
    EXPECT_EQ(w.field->lineEdit()->text(), u"Müller Bau · Hauptstraße 1, Leipzig"_s);

    // a pick longer than the field reads from its start, not scrolled to its end
    const QString longName = u"Abbruch- und Entsorgungsbetrieb mit einer sehr langen Bezeichnung · "
                             u"Zschochersche Straße 48, 04229 Plagwitz Leipzig"_s;
    w.field->setItems({{u"c9"_s, longName}});
    w.other->setFocus();
    ASSERT_TRUE(waitFor([&w] { return w.other->hasFocus(); }));
    w.field->setSelected(u"c9"_s);
    ASSERT_TRUE(waitFor([&w, &longName] { return w.field->lineEdit()->text() == longName; }));
    EXPECT_EQ(w.field->lineEdit()->cursorPosition(), 0);

    EXPECT_EQ(picks.count(), 0);
}

TEST(SearchSelectField, PicksByKeyboard)
{
    PickWindow w(true);
    QSignalSpy picks(w.field, &SearchSelectField::picked);
    w.focus();
    w.type(u"bau"_s);
    ASSERT_TRUE(w.panelOpen());

    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.panelOpen());
    w.key(Qt::Key_Down); // opens again on the first row
    ASSERT_TRUE(w.panelOpen());
    EXPECT_EQ(w.panel()->currentRow(), 0);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Down); // stays on the last row
    EXPECT_EQ(w.panel()->currentRow(), 1);
    w.key(Qt::Key_Up);
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.panel()->currentRow(), 0);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Return);

    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.takeFirst().at(0), QVariant(u"c3"_s));
    EXPECT_EQ(w.field->lineEdit()->text(), u"Bauhof Meier · Am Bau 3, Taucha"_s);
    EXPECT_FALSE(w.panelOpen());
    EXPECT_EQ(QApplication::focusWidget(), w.field->lineEdit());
}

TEST(SearchSelectField, TheDropDownHangsUnderTheFieldAndFollowsIt)
{
    QList<SearchSelectItem> items = clients();
    items.append({u"c4"_s,
                  u"Abbruch-, Erdbau- und Containerdienst Großmiltitz GmbH & Co. KG · Hinter der Alten "
                  u"Ziegelei am Mühlgraben 112b, 04420 Markranstädt-Großmiltitz"_s});
    for (int i = 5; i <= 12; ++i)
        items.append({u"c%1"_s.arg(i), u"Kunde %1 · Weg %1, Leipzig"_s.arg(i)});
    PickWindow w(true, items);
    w.scroll->verticalScrollBar()->setValue(40);
    w.focus();
    ASSERT_TRUE(w.panelOpen());
    QListWidget *panel = w.panel();
    QLineEdit *line = w.field->lineEdit();

    const auto fieldRect = [&] { return QRect(line->mapTo(&w.window, QPoint(0, 0)), line->size()); };
    const auto expectUnder = [&] {
        const QRect field = fieldRect();
        const QRect drop(panel->mapTo(&w.window, QPoint(0, 0)), panel->size());
        EXPECT_EQ(drop.left(), field.left());
        EXPECT_EQ(drop.width(), w.field->width());
        EXPECT_EQ(drop.height(), SearchSelectField::panelHeight);
        EXPECT_GT(drop.top(), field.bottom());
        EXPECT_LT(drop.top(), field.bottom() + 10);
    };
    expectUnder();
    // it scrolls its rows and cuts long texts short instead of widening
    EXPECT_GT(panel->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(panel->visualItemRect(panel->item(3)).right(), panel->viewport()->width());

    if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
        w.window.grab().toImage().save(QDir(dir).filePath(u"search_select_open.png"_s));

    const QRect before = fieldRect();
    w.scroll->verticalScrollBar()->setValue(0);
    ASSERT_NE(fieldRect(), before);
    expectUnder();
    w.type(u"kunde"_s);
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->text(), u"kunde"_s);

    // scrolled out of sight it goes, and back it comes
    w.scroll->verticalScrollBar()->setValue(400);
    EXPECT_FALSE(w.panelOpen());
    w.scroll->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(w.panelOpen());

    // another field takes the focus: closed
    w.other->setFocus();
    ASSERT_TRUE(waitFor([&w] { return w.other->hasFocus(); }));
    EXPECT_FALSE(w.panelOpen());
}
