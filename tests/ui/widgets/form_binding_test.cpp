// A form bound to its values struct: what its fields show of the start values, what they read back
// into the struct, and where the layout puts them.
#include "core/constants/enums.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/heading.h"
#include "widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using widgettest::settle;

namespace
{

// Plain and optional members stand side by side because an empty field means different things to
// them: price becomes 0, while termDays and balance become nullopt.
struct Values {
    QString name{};
    std::optional<QString> phone{};
    bool active = false;
    std::optional<int> termDays{};
    double price = 0;
    std::optional<double> balance{};
    QDate from{};
    TourStatus status = TourStatus::geplant;
    std::optional<QString> siteId{};
    QString untouched{}; // bound to no field
};

using V = Values;

// The form of those values in a shown window.
struct Bound {
    // The start values go to the binding before a field exists, and place() then builds the fields
    // on them. Showing the window and settling come last, so tests find final positions and fields
    // that have been on screen, which the field marked whenShown() needs for its value to be read.
    explicit Bound(Values start) : binding(std::move(start))
    {
        // The order of this list is also the Tab order that the last test expects. Each
        // sideBySide() group makes one line; width(100) fixes a field's width in pixels, and
        // stretch(2) gives price two shares of its line against one for balance.
        binding.place({
            textField(&V::name, u"name"_s, {.label = u"Name"_s}).check(requiredValidator()),
            sideBySide({textField(&V::phone, u"phone"_s, {.label = u"Telefon"_s}),
                        textField(&V::termDays, u"termDays"_s, {.label = u"Tage"_s}).width(100)}),
            heading(u"Preise"_s),
            switchField(&V::active, u"active"_s, u"Aktiv"_s),
            sideBySide({textField(&V::price, u"price"_s, {.label = u"Preis"_s}).stretch(2),
                        textField(&V::balance, u"balance"_s, {.label = u"Saldo"_s})}),
            dateField(&V::from, u"from"_s, {.label = u"Ab"_s}),
            choiceField(&V::status, u"status"_s, enumChoices<TourStatus>(), {.label = u"Status"_s}),
            choiceField(&V::siteId, u"siteId"_s, {{u"s1"_s, u"Baustelle 1"_s}}, {.label = u"Baustelle"_s},
                        choiceCodec<std::optional<QString>>())
                .whenShown(),
        });
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(binding.form());
        window.resize(700, 900);
        window.show();
        settle();
    }
    QString text(const QString &key) const { return binding.form()->value(key).toString(); }

    // Members are destroyed in reverse order, so the binding goes first, while the window that
    // holds its form still exists.
    QWidget window;
    FormBinding<Values> binding;
};

// Every bound member differs from its default except balance, which stays nullopt to show that an
// absent number survives the round trip. The member without a field can only come back from these
// start values.
const Values stored{.name = u"Kiesgrube Nord"_s,
                    .phone = u"0341 123"_s,
                    .active = true,
                    .termDays = 30,
                    .price = 95.5,
                    .balance = std::nullopt,
                    .from = QDate(2026, 3, 1),
                    .status = TourStatus::aktiv,
                    .siteId = u"s1"_s,
                    .untouched = u"bleibt"_s};

} // namespace

TEST(FormBinding, FieldsShowTheStartValuesAndReadThemBackUnchanged)
{
    Bound form(stored);
    EXPECT_EQ(form.text(u"name"_s), u"Kiesgrube Nord"_s);
    EXPECT_EQ(form.text(u"termDays"_s), u"30"_s);
    // The field holds the number with a decimal point, although a comma is understood on entry, as
    // the next test shows.
    EXPECT_EQ(form.text(u"price"_s), u"95.5"_s);
    EXPECT_EQ(form.text(u"balance"_s), QString()); // none: the empty field
    EXPECT_EQ(form.binding.form()->value(u"status"_s), wireString(TourStatus::aktiv));
    EXPECT_EQ(form.binding.form()->initialValue().value(u"name"_s), u"Kiesgrube Nord"_s);

    // Compared member by member, so a failure names the conversion that went wrong.
    const Values read = form.binding.read();
    EXPECT_EQ(read.name, stored.name);
    EXPECT_EQ(read.phone, stored.phone);
    EXPECT_EQ(read.active, true);
    EXPECT_EQ(read.termDays, 30);
    EXPECT_EQ(read.price, 95.5);
    EXPECT_EQ(read.balance, std::nullopt);
    EXPECT_EQ(read.from, QDate(2026, 3, 1));
    EXPECT_EQ(read.status, TourStatus::aktiv);
    EXPECT_EQ(read.siteId, u"s1"_s);
    EXPECT_EQ(read.untouched, u"bleibt"_s); // no field: as it started
}

TEST(FormBinding, WhatTheUserEntersReadsAsTheMembersType)
{
    // One form serves all the cases and keeps earlier entries, so each check looks only at the
    // member its own row sets.
    Bound form(Values{});
    struct Case {
        QString key;
        QVariant entered;
        std::function<bool(const Values &)> holds;
    };
    // Text is trimmed, so three blanks leave an empty phone that reads as nullopt. Rows for the
    // same key build on each other: after 14, the word "viele" must give nullopt and not the old
    // 14, and after 12,5 an emptied price must give 0.
    const Case cases[] = {
        {u"name"_s, u"  Sand und Kies "_s, [](const Values &v) { return v.name == u"Sand und Kies"_s; }},
        {u"phone"_s, u"   "_s, [](const Values &v) { return v.phone == std::nullopt; }},
        {u"termDays"_s, u"14"_s, [](const Values &v) { return v.termDays == 14; }},
        {u"termDays"_s, u"viele"_s, [](const Values &v) { return v.termDays == std::nullopt; }},
        {u"price"_s, u"12,5"_s, [](const Values &v) { return v.price == 12.5; }},
        {u"price"_s, QString(), [](const Values &v) { return v.price == 0; }},
        {u"balance"_s, u"-3,25"_s, [](const Values &v) { return v.balance == -3.25; }},
        {u"active"_s, true, [](const Values &v) { return v.active; }},
        {u"from"_s, QDate(2027, 1, 2), [](const Values &v) { return v.from == QDate(2027, 1, 2); }},
        {u"status"_s, wireString(TourStatus::abgeschlossen),
         [](const Values &v) { return v.status == TourStatus::abgeschlossen; }},
        {u"siteId"_s, QVariant(), [](const Values &v) { return v.siteId == std::nullopt; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.entered.toString().toStdString());
        form.binding.form()->setValue(c.key, c.entered);
        EXPECT_TRUE(c.holds(form.binding.read()));
    }
}

TEST(FormBinding, AFieldNeverShownReadsAsEmptyAndFillActsAsTyping)
{
    QWidget window;
    // Bound is no use here, as it shows its window in the constructor and the field has to be
    // hidden before that. The form also enters the layout before place() here and after it in
    // Bound, so both orders have to work.
    FormBinding<Values> binding(stored);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(binding.form());
    binding.place({choiceField(&V::siteId, u"siteId"_s, {{u"s1"_s, u"Baustelle 1"_s}},
                               {.label = u"Baustelle"_s}, choiceCodec<std::optional<QString>>())
                       .whenShown(),
                   textField(&V::name, u"name"_s, {.label = u"Name"_s})});
    // Without this explicit hide the field would appear together with the window and count as
    // shown.
    binding.field(&V::siteId)->hide();
    window.show();
    settle();
    EXPECT_EQ(binding.read().siteId, std::nullopt); // hidden all along: its start value does not go out
    EXPECT_EQ(binding.read().name, stored.name);    // a field without the mark reads as it stands
    // The start value was kept all the while; showing the field once is enough to let it go out.
    binding.field(&V::siteId)->show();
    settle();
    EXPECT_EQ(binding.read().siteId, u"s1"_s);

    // The spy starts after the set-up, so it records only what fill() changes. The new values
    // differ from the current ones in the name alone, and siteId is given the "s1" it already
    // holds.
    QSignalSpy changed(binding.form(), &Form::changed);
    Values other = stored;
    other.name = u"Deponie Süd"_s;
    binding.fill(other);
    EXPECT_EQ(binding.form()->value(u"name"_s), u"Deponie Süd"_s);
    ASSERT_EQ(changed.count(), 1); // the one value that changed
    EXPECT_EQ(changed.at(0).at(0).toString(), u"name"_s);
}

TEST(FormBinding, TheLayoutPlacesLinesSideBySideAndTheTabKeyFollowsTheItems)
{
    Bound form(stored);
    const auto *phone = form.binding.field(&V::phone);
    const auto *days = form.binding.field(&V::termDays);
    const auto *price = form.binding.field(&V::price);
    const auto *balance = form.binding.field(&V::balance);
    EXPECT_EQ(phone->parentWidget(), days->parentWidget()); // one line
    EXPECT_EQ(phone->y(), days->y());
    EXPECT_LT(phone->x(), days->x());
    EXPECT_EQ(days->width(), 100);
    // Widths are whole pixels, so the shares can miss the exact ratio: 401 against 200 is off by 1
    // and passes.
    EXPECT_NEAR(price->width(), 2 * balance->width(), 2); // two shares of the width to one

    QStringList order;
    // The focus chain is a ring that leads back to the window, which ends the loop. The widget
    // that takes the focus may be an inner control, so the parents are climbed until a FormField
    // gives the key.
    for (QWidget *w = form.window.nextInFocusChain(); w != &form.window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
            for (QWidget *up = w; up; up = up->parentWidget())
                if (auto *field = qobject_cast<FormField *>(up)) {
                    // A field can hold several Tab stops. Neighbouring stops count once, but a
                    // field that is left and entered again would appear twice and fail the
                    // comparison.
                    if (order.isEmpty() || order.last() != field->key())
                        order.append(field->key());
                    break;
                }
    EXPECT_EQ(order, (QStringList{u"name"_s, u"phone"_s, u"termDays"_s, u"active"_s, u"price"_s, u"balance"_s,
                                  u"from"_s, u"status"_s, u"siteId"_s}));
}
