/*
 * Checks the price list page, whose tabs show bulk goods, places, trucks and the article catalogue
 * from one route. Tests write their records first and open the route after that, because the lists
 * show what was loaded then. From there they use search, filter chips, delete icon, refresh and
 * retry, and compare the rows a tab shows with the cards in its model. Since the server is shared,
 * they pick out their own rows by a unique tag or id and do not count on a position or a total.
 */
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/search_field.h"
#include "features/articles/presentation/widgets/article_list_content.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/pricing/presentation/cubits/pricing_list_cubit.h"
#include "features/pricing/presentation/pages/bulk_goods_form_page.h"
#include "features/pricing/presentation/pages/truck_config_form_page.h"
#include "features/pricing/presentation/widgets/price_card_list.h"
#include "features/pricing/presentation/widgets/pricing_tabs.h"
#include "support/screenshots.h"
#include "ui/pricing/pricing_route_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

QStringList chipTexts(const CardSpec &card)
{
    QStringList texts;
    for (const auto &chip : card.chips)
        texts.append(chip.text);
    return texts;
}

// The button has no name of its own to look for, so it is found by its accessible name. The result
// is null if none matches, and callers click it without a check.
QToolButton *refreshButton(PricingListPage *page)
{
    for (auto *button : page->appBar()->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Aktualisieren"_s)
            return button;
    return nullptr;
}

// Waits for a reload to pass its spinner and show the lists again.
bool reloaded(PricingRoute &route)
{
    // Right after the click the old lists may still be on show, and waiting for loaded content
    // alone could succeed too early. The result of this first wait is dropped on purpose: a fast
    // reload can pass the spinner unseen, and then half a second is lost but nothing fails.
    waitFor([&] { return route.listPage()->panel()->face() == StatePanel::Face::Loading; }, 500);
    return route.waitLoaded();
}

} // namespace

TEST(PricingListPageTest, TabsAndTheAddButtonFollowEachOther)
{
    PricingRoute route;
    PricingListPage *page = route.listPage();
    QTabBar *tabs = page->appBar()->tabBar();
    ASSERT_EQ(tabs->count(), 4);
    const QStringList labels{u"Materialien"_s, u"Standortpreise"_s, u"LKW-Stunden"_s, u"Leistungen"_s};
    const QStringList adds{u"Neuer Schüttgutpreis"_s, u"Neuer Standort"_s, u"Neue LKW-Konfiguration"_s,
                           u"Neuer Artikel"_s};
    // The add button is one button whose accessible name follows the selected tab, so both lists
    // must keep the order of the tabs.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), labels.at(i));
        page->selectTab(i);
        EXPECT_EQ(page->addButton()->accessibleName(), adds.at(i));
    }
    EXPECT_TRUE(page->articles()->isVisible());
    auto *catalogue = qobject_cast<ArticleListContent *>(page->articles());
    ASSERT_NE(catalogue, nullptr); // the catalogue, loaded by the route
    // the catalogue's search starts afresh once another tab was shown
    catalogue->searchField()->setText(u"Kies"_s);
    // The search text is cleared by leaving the tab, so the test has to go by way of another one
    // before it looks.
    page->selectTab(PricingListPage::locationsTab);
    page->selectTab(PricingListPage::articlesTab);
    EXPECT_TRUE(catalogue->searchField()->text().isEmpty());

    // The same button must also open the form that belongs to the tab, here the one for trucks.
    page->selectTab(PricingListPage::trucksTab);
    page->addButton()->click();
    EXPECT_TRUE(waitFor([&] { return route.top<TruckConfigFormPage>() != nullptr; }));
    // leaving with the back control reloads nothing
    route.router->pop();
    ASSERT_TRUE(route.waitIdle());
    EXPECT_EQ(route.listPage()->panel()->face(), StatePanel::Face::Content);
}

TEST(PricingListPageTest, PlaceSearchFindsUmlautsInCapitalsAndSurvivesAReload)
{
    auto &server = TestServer::shared();
    // The code serves as postal code and as part of the city name, so a search that includes it
    // can match this record alone, even with other places in München on the server.
    const QString code = unique(u"P"_s);
    const QString city = u"München "_s + code;
    server.createRecord(u"location_prices"_s, locationPriceFormBody({.cityName = city,
                                                                     .postalCode = code,
                                                                     .kmOneWay = 12.5,
                                                                     .muldeAnstellen = 120,
                                                                     .containerAnstellen = 150,
                                                                     .kombiAnstellen = 1.5,
                                                                     .mautContainerAnstellen = 12.5}));
    PricingRoute route;
    PricingListPage *page = route.listPage();
    page->selectTab(PricingListPage::locationsTab);
    LocationPricesTab *tab = page->locations();

    // The whole query is in capitals, Ü and code alike, so the match must ignore case beyond plain
    // ASCII letters.
    tab->searchField()->setText(u"MÜNCHEN "_s + code.toUpper());
    ASSERT_EQ(tab->shown().size(), 1);
    EXPECT_EQ(tab->shown().first().cityName, city);
    // The label has no singular form, so one hit still reads "Standorte".
    EXPECT_EQ(tab->countLabel()->text(), u"1 Standorte"_s);
    const CardSpec card = tab->pane()->list()->cardModel()->card(0);
    // Four amounts were set and four chips appear, with two decimals each. Amounts that were not
    // set get no chip.
    EXPECT_EQ(chipTexts(card), (QStringList{u"Mulde: 120.00 €"_s, u"Container: 150.00 €"_s,
                                            u"Kombi: 1.50 €"_s, u"Maut C.: 12.50 €"_s}));
    // The distance is shown in whole kilometres, so 12.5 reads as 13.
    EXPECT_TRUE(card.subtitles.join(u' ').contains(u"13 km"_s));

    refreshButton(page)->click();
    ASSERT_TRUE(reloaded(route));
    // the new loaded state carries the query the field shows
    const auto *loaded = std::get_if<PricingListLoaded>(&page->cubit()->state());
    ASSERT_TRUE(loaded);
    // The query must be in the new state as well as in the field. If the reload dropped it, the
    // field would show a search that the list no longer follows.
    EXPECT_EQ(loaded->searchQuery, u"MÜNCHEN "_s + code.toUpper());
    EXPECT_EQ(tab->searchField()->text(), u"MÜNCHEN "_s + code.toUpper());
    ASSERT_EQ(tab->shown().size(), 1);

    tab->searchField()->setText(code + u"-nichts"_s);
    EXPECT_TRUE(tab->shown().isEmpty());
    EXPECT_TRUE(tab->pane()->showsEmpty());
    EXPECT_EQ(tab->countLabel()->text(), u"0 Standorte"_s);
    // The search field has to stay when nothing matches, otherwise the user could not change the
    // query.
    EXPECT_TRUE(tab->searchField()->isVisible());
}

TEST(PricingListPageTest, TruckAndBulkGoodsCards)
{
    auto &server = TestServer::shared();
    // All three records start with this tag, which separates them from the records of other tests.
    const QString tag = unique(u"Karte"_s);
    server.createRecord(u"truck_configurations"_s, truckConfigurationFormBody({.name = tag + u" LKW"_s,
                                                                               .hourlyRate = 85.5,
                                                                               .payloadTons = 10,
                                                                               .totalWeightTons = 26,
                                                                               .mautPerKm = 0}));
    server.createRecord(u"bulk_goods_prices"_s, bulkGoodsPriceFormBody({.name = tag + u" A"_s,
                                                                        .eakNumber = u"17 01 07"_s,
                                                                        .direction = u"intake"_s,
                                                                        .customerType = u"business"_s,
                                                                        .unit = u"pro Tonne"_s,
                                                                        .price = 12.5}));
    server.createRecord(u"bulk_goods_prices"_s, bulkGoodsPriceFormBody({.name = tag + u" B"_s,
                                                                        .direction = u"sale"_s,
                                                                        .customerType = u"private"_s,
                                                                        .unit = u"pro Tonne"_s,
                                                                        .price = 29,
                                                                        .cbmToTonRatio = u"1,4"_s}));
    PricingRoute route;
    PricingListPage *page = route.listPage();

    // The position in shown() is also the row of the card in the model, so the index found in one
    // is used in the other. Empty if no truck carries the tag.
    const auto truckCard = [&]() -> std::optional<CardSpec> {
        const auto &shown = page->trucks()->shown();
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).name.startsWith(tag))
                return page->trucks()->pane()->list()->cardModel()->card(i);
        return std::nullopt;
    };
    const auto card = truckCard();
    ASSERT_TRUE(card);
    // The hourly rate is rounded to whole euros, 85.5 to 86, and the weights are shown with one
    // decimal. The toll of 0 gets no chip, so the rate stands alone.
    EXPECT_EQ(chipTexts(*card), QStringList{u"86 €/Std."_s});
    EXPECT_EQ(card->subtitles, QStringList{u"Nutzlast: 10.0t · Gesamt: 26.0t"_s});

    BulkGoodsTab *bulk = page->bulkGoods();
    // Lists the tagged prices in the order shown, with the tag and the space behind it cut off, so
    // "A,B" checks the order too.
    const auto ours = [&] {
        QStringList names;
        for (const auto &price : bulk->shown())
            if (price.name.startsWith(tag))
                names.append(price.name.mid(tag.size() + 1));
        return names.join(u',');
    };
    EXPECT_EQ(ours(), u"A,B"_s);
    // The two directions exclude each other: choosing "Verkauf" releases "Annahme". A second click
    // on the active chip takes the filter away and brings both prices back.
    bulk->chip(u"Annahme"_s)->click();
    bulk->chip(u"Verkauf"_s)->click();
    EXPECT_FALSE(bulk->chip(u"Annahme"_s)->isChecked());
    EXPECT_TRUE(bulk->chip(u"Verkauf"_s)->isChecked());
    EXPECT_EQ(ours(), u"B"_s);
    bulk->chip(u"Verkauf"_s)->click();
    EXPECT_EQ(ours(), u"A,B"_s);
    // Customer type and direction are combined, and a price has to match both. The loop below
    // covers all rows shown, including those of other tests that ours() leaves out.
    bulk->chip(u"Gewerbe"_s)->click();
    bulk->chip(u"Annahme"_s)->click();
    EXPECT_EQ(ours(), u"A"_s);
    for (const auto &price : bulk->shown())
        EXPECT_TRUE(price.direction == BulkGoodsDirection::intake &&
                    price.customerType == BulkGoodsCustomerType::business);

    // a reload shows the tab anew, without filters
    refreshButton(page)->click();
    ASSERT_TRUE(reloaded(route));
    // Unlike the search text of the places, the filters do not survive a reload, so both prices
    // must be back without another click.
    EXPECT_FALSE(bulk->directionFilter());
    EXPECT_FALSE(bulk->chip(u"Annahme"_s)->isChecked());
    EXPECT_EQ(ours(), u"A,B"_s);
    // The card's position depends on what else is on the server, so it is looked up by name. The
    // chips are compared in order: price with unit, direction, customer type, EAK number.
    for (int i = 0; i < bulk->shown().size(); ++i) {
        if (bulk->shown().at(i).name == tag + u" A"_s) {
            EXPECT_EQ(chipTexts(bulk->pane()->list()->cardModel()->card(i)),
                      (QStringList{u"12.50 €/pro Tonne"_s, u"Annahme"_s, u"Gewerbe"_s, u"EAK 17 01 07"_s}));
        }
    }
}

TEST(PricingListPageTest, DeleteIconAsksAndRemovesTheRecord)
{
    const QString name = unique(u"Löschen"_s);
    const QString id = idOf(TestServer::shared().createRecord(
        u"truck_configurations"_s,
        truckConfigurationFormBody({.name = name, .hourlyRate = 50, .totalWeightTons = 18})));
    PricingRoute route;
    PricingListPage *page = route.listPage();
    page->selectTab(PricingListPage::trucksTab);
    // Finds the row by id and gives -1 once the record is gone from the list, which the last wait
    // relies on.
    const auto rowOf = [&] {
        const auto &shown = page->trucks()->shown();
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).id == id)
                return i;
        return -1;
    };
    const int row = rowOf();
    ASSERT_GE(row, 0);
    PriceCardList *list = page->trucks()->pane()->list();
    // The clicks below are sent to positions in the viewport, so the card has to be scrolled into
    // view first. The pending events let the list settle before its rectangles are read.
    list->scrollTo(list->model()->index(row, 0));
    QCoreApplication::processEvents();

    // a click on the card itself opens the form with the record
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center() - QPoint(100, 0));
    // The name in the form shows that the clicked card passed on its own record and not that of a
    // neighbour.
    ASSERT_TRUE(waitFor([&] { return route.top<TruckConfigFormPage>() != nullptr; }));
    EXPECT_EQ(lineOf(route.top<TruckConfigFormPage>()->form(), u"name"_s)->text(), name);
    route.router->pop();
    ASSERT_TRUE(waitFor([&] { return route.top<PricingListPage>() != nullptr; }));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->deleteButtonRect(row).center());
    ConfirmDialog *dialog = nullptr;
    // The lambda also stores the dialog it finds, so the pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(waitFor([&] { return (dialog = route.window.findChild<ConfirmDialog *>()) != nullptr; }));
    EXPECT_EQ(dialog->title(), u"Wirklich löschen?"_s);
    EXPECT_EQ(dialog->text(), name + u" wirklich löschen?"_s);
    EXPECT_EQ(route.top<PricingListPage>(), page); // the icon opened nothing
    dialog->confirmButton()->click();
    // Checked in two stages: the record disappears from the server, then the reloaded list loses
    // its row. Before the button was pressed nothing had been deleted.
    ASSERT_TRUE(waitFor([&] { return stored(u"truck_configurations"_s, id).isEmpty(); }));
    ASSERT_TRUE(route.waitLoaded());
    ASSERT_TRUE(waitFor([&] { return rowOf() < 0; }));
}

TEST(PricingListPageTest, ARefusedDeletionShowsTheErrorInEveryPriceTab)
{
    PricingRoute route;
    PricingListPage *page = route.listPage();
    // No record has this id, so the server refuses the deletion. The call is only started here,
    // and the wait below picks up the error state when it arrives.
    launch(page->cubit()->deleteLocationPrice(u"missing0000000x"_s));
    ASSERT_TRUE(waitFor([&] { return page->panel()->face() == StatePanel::Face::Error; }));
    // Bulk goods, places and trucks share one panel, so the error must be visible on each of them.
    // The catalogue, tab 3, is left out.
    for (int tab : {0, 1, 2}) {
        page->selectTab(tab);
        EXPECT_TRUE(page->panel()->isVisible());
        EXPECT_EQ(page->panel()->face(), StatePanel::Face::Error);
    }
    testsupport::shoot(route.window, u"pricing_refused"_s);
    // the retry loads again
    const auto buttons = page->panel()->findChildren<QPushButton *>();
    // The panel can hold further buttons, so only a visible one with the retry label is clicked. A
    // successful load afterwards shows that the error state is not final.
    for (auto *button : buttons)
        if (button->isVisible() && button->text() == u"Erneut versuchen"_s)
            button->click();
    EXPECT_TRUE(route.waitLoaded());
}
