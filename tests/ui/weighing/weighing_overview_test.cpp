// The overview "Waage": what the status chips, the day and the search keep, the day arrows over
// the clock changes, and the stock tab's manual movement dialog.
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/search_field.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/state_panel.h"
#include "features/weighing/presentation/cubits/inventory_cubit.h"
#include "features/weighing/presentation/widgets/stock_movement_dialog.h"
#include "features/weighing/presentation/widgets/stock_tab.h"
#include "features/weighing/presentation/widgets/weighing_list_tab.h"
#include "support/drawn_text.h"
#include "support/recording_proxy.h"
#include "support/time_zone.h"
#include "weighing_route_fixture.h"
#include "weighing_yard.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;
using namespace weighingtest;

namespace
{

// Sorted, so the comparison does not hang on the order of the cards; expected lists must be
// written in sorted order too.
QStringList shownPlates(const WeighingListTab &tab)
{
    QStringList plates;
    for (const auto &record : tab.shownRecords())
        plates.append(record.numberPlate);
    plates.sort();
    return plates;
}

// A day nobody else weighs on: some day in the years before the station went live.
QDate quietDay()
{
    // Adds 0 to 1399 days, so the day falls between 4 January 2021 and 3 November 2024. The server
    // is shared, and a random day makes a clash with records of another test or run unlikely.
    return QDate(2021, 1, 4).addDays(QRandomGenerator::global()->bounded(1400));
}

// A plate of this run: letters only after the district, so that no other test's plate holds it.
QString plateOf(const QString &token, int n)
{
    // For example "L-QABCDE 1". Each test turns the digits of its token into a letter, so the only
    // number in the plate is n.
    return u"L-%1 %2"_s.arg(token).arg(n);
}

// Chips are addressed by position: 0 on the yard, 1 all, 2 completed, 3 invoiced.
void choose(WeighingListTab &tab, int chip)
{
    tab.statusChips().at(chip)->click();
}

// Waits for the content to show and then for the route to come to rest. Call it after a change of
// chip or day, before reading the list.
bool waitShown(WeighingRoute &route, WeighingListTab &tab)
{
    return waitFor([&] { return tab.panel()->face() == StatePanel::Face::Content; }) && route.waitIdle();
}

// What the card of the row with that title draws, as the list shows it.
QList<DrawnText> drawnCardRuns(CardListView *list, const QString &title)
{
    // Empty when no card has that title. Callers that check for a missing text must therefore rule
    // out an empty result first.
    QList<DrawnText> runs;
    for (int row = 0; row < list->cardModel()->rowCount(); ++row) {
        if (list->cardModel()->card(row).title != title)
            continue;
        const QModelIndex index = list->cardModel()->index(row);
        // a long list lays its rows out a batch at a time: the places hold once the last batch is in
        const QModelIndex last = list->cardModel()->index(list->cardModel()->rowCount() - 1);
        EXPECT_TRUE(waitFor([&] { return list->visualRect(last).isValid(); })) << row;
        settle();
        list->scrollTo(index);
        settle();
        // Read after scrolling, because visualRect gives the place within the visible part of the
        // list, the same coordinates the painted texts have.
        const QRect card = list->visualRect(index);
        // The whole list is painted, and a text belongs to the card that holds its centre. A text
        // that runs slightly over the card's edge still counts.
        for (const auto &run : drawnTextRuns(list->viewport()))
            if (card.contains(run.box.center().toPoint()))
                runs.append(run);
        break;
    }
    return runs;
}

QStringList drawnCard(CardListView *list, const QString &title)
{
    QStringList texts;
    for (const auto &run : drawnCardRuns(list, title))
        texts.append(run.text);
    return texts;
}

} // namespace

TEST(WeighingOverview, StatusChipsDayAndSearchKeepTheirRecords)
{
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    // Six characters with each digit turned into Q, so searching for the token cannot hit a number
    // somewhere else.
    const QString token = unique().toUpper().left(6).replace(QRegularExpression(u"[0-9]"_s), u"Q"_s);
    const QDate day = quietDay();
    const auto at = [&](int hour, int days = 0) { return QDateTime(day.addDays(days), QTime(hour, 0)); };

    // One record for each state: 1 on the yard, 2 completed, 3 completed and billed, 4 cancelled,
    // 5 on the yard since the day before.
    const auto open = weighIn(server, yard, plateOf(token, 1), at(8));
    const auto done = complete(server, yard, weighIn(server, yard, plateOf(token, 2), at(9)));
    const auto billed = complete(server, yard, weighIn(server, yard, plateOf(token, 3), at(10)));
    receiptOnAccount(server, yard, billed);
    bill(server, yard, {idOf(billed)});
    // The last argument leaves the client off, which is why the search by client name below finds
    // plates 1 to 3 but not 4.
    cancel(server, yard, weighIn(server, yard, plateOf(token, 4), at(11), false));
    weighIn(server, yard, plateOf(token, 5), at(12, -1)); // on the yard since the day before
    Q_UNUSED(open);
    Q_UNUSED(done);

    WeighingRoute route;
    ASSERT_TRUE(route.waitLoaded());
    WeighingListTab &tab = *route.listPage()->weighingsTab();
    ASSERT_TRUE(waitShown(route, tab));

    // In the order of the chips, since the value is used as their index. From here on Yard means
    // this enumerator and hides the type of the same name, so the yard has to be opened above.
    enum Chip { Yard, All, Completed, Invoiced };
    const QString p1 = plateOf(token, 1), p2 = plateOf(token, 2), p3 = plateOf(token, 3),
                  p4 = plateOf(token, 4), p5 = plateOf(token, 5);
    // What a chip and a search must leave over. The yard case searches for the token, since its
    // list spans all days and the shared server holds other records. A billed record counts as
    // invoiced and no longer as completed, so plate 3 is missing there. Material is found on
    // plates 2 and 3 alone, the two that were completed.
    struct Case {
        Chip chip;
        QString search;
        QStringList plates;
    };
    // clang-format off
    const Case cases[] = {
        // the yard list spans every day: the one weighed in yesterday too
        {Yard, token, {p1, p5}},
        {All, QString(), {p1, p2, p3, p4}},
        {Completed, QString(), {p2}},
        {Invoiced, QString(), {p3}},
        // every order number starts with "A-"
        {All, u"a-"_s, {p1, p2, p3, p4}},
        // plates in either case
        {All, p2.toLower(), {p2}},
        {All, p2, {p2}},
        // the client's name is found only where the record carries the client
        {All, yard.clientName.toLower(), {p1, p2, p3}},
        {All, u"bauschutt"_s, {p2, p3}},
        // receipt numbers of records without receipt come from the id
        {All, u"ws-"_s + idOf(done), {p2}},
        {Completed, p1, {}},
    };
    // clang-format on
    route.shoot(u"yard"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(u"chip %1, search \"%2\""_s.arg(int(c.chip)).arg(c.search).toStdString());
        choose(tab, c.chip);
        // The yard list has no day to pick. For the other chips the day is set once and must then
        // hold from case to case.
        if (c.chip != Yard && tab.selectedDay() != day)
            tab.pickDay(day);
        ASSERT_TRUE(waitShown(route, tab));
        // The search needs no wait: it narrows the records already loaded, so the list is right as
        // soon as the text is set.
        tab.searchField()->setText(c.search);
        EXPECT_EQ(tab.daySelector()->isVisible(), c.chip != Yard);
        EXPECT_EQ(shownPlates(tab), c.plates);
        // An empty result has to be shown as such and not as a bare list.
        EXPECT_EQ(tab.showsEmpty(), c.plates.isEmpty());
        EXPECT_TRUE(tab.statusChips().at(c.chip)->isChecked());
        if (c.plates.isEmpty())
            route.shoot(u"empty_day"_s);
        else if (c.chip == All && c.search.isEmpty())
            route.shoot(u"day"_s);
    }

    // a reload keeps the chip, the day and the search
    choose(tab, Completed);
    tab.searchField()->setText(p2);
    ASSERT_TRUE(waitShown(route, tab));
    // The reload button is found by its accessible name, as it carries no text to go by.
    for (auto *button : route.listPage()->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Aktualisieren"_s)
            button->click();
    ASSERT_TRUE(waitShown(route, tab));
    EXPECT_EQ(tab.selectedDay(), day);
    EXPECT_EQ(shownPlates(tab), QStringList{p2});
}

TEST(WeighingOverview, OnlyAReceiptOnAccountIsMarkedForTheCollectiveBilling)
{
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    const QString token = unique().toUpper().left(6).replace(QRegularExpression(u"[0-9]"_s), u"K"_s);
    const QDate day = quietDay();
    struct Case {
        // Passed on as the payment of the receipt; nullptr leaves the weighing completed but
        // without one.
        const char *payment; // none: no receipt
        bool billed;         // collectively billed afterwards
        bool marked;
    };
    // Only the first case is marked: paid on account and not yet billed. The fourth differs from
    // it by the billing alone and so shows that billing takes the mark away.
    const Case cases[] = {
        {"onAccount", false, true}, {"cash", false, false},  {"card", false, false},
        {"onAccount", true, false}, {nullptr, false, false},
    };
    // Card titles in the order of the cases, so the same index finds both.
    QStringList titles;
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        const auto record =
            complete(server, yard, weighIn(server, yard, plateOf(token, n), QDateTime(day, QTime(8 + n, 0))));
        // A weighing without a receipt shows a number made from its id in capitals. With a receipt
        // the number from the snapshot takes its place.
        QString number = u"WS-"_s + idOf(record).toUpper();
        if (c.payment)
            number = WeighingReceiptSnapshot::fromJson(
                         receiptPaid(server, yard, record, QString::fromLatin1(c.payment)))
                         .receiptNumber.value_or(QString());
        if (c.billed)
            bill(server, yard, {idOf(record)});
        titles.append(plateOf(token, n) + u" · "_s + number);
    }

    WeighingRoute route;
    ASSERT_TRUE(route.waitLoaded());
    WeighingListTab &tab = *route.listPage()->weighingsTab();
    ASSERT_TRUE(waitShown(route, tab));
    choose(tab, 1); // "Alle"
    tab.pickDay(day);
    ASSERT_TRUE(waitShown(route, tab));
    tab.searchField()->setText(token);
    // The token leaves exactly this test's records, so each case has its card.
    ASSERT_EQ(tab.shownRecords().size(), std::size(cases));
    route.shoot(u"paid_receipts"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(u"%1%2"_s
                         .arg(QString::fromLatin1(c.payment ? c.payment : "no receipt"),
                              c.billed ? u", billed"_s : QString())
                         .toStdString());
        const QStringList drawn = drawnCard(tab.listView(), titles.at(i));
        // Without this a card that was not found would pass the cases that expect no mark.
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn.contains(u"Zur Sammelabrechnung vorgemerkt"_s), c.marked)
            << drawn.join(u" | "_s).toStdString();
        EXPECT_TRUE(drawn.contains(c.billed ? u"Abgerechnet"_s : u"Abgeschlossen"_s))
            << drawn.join(u" | "_s).toStdString();
    }
}

TEST(WeighingOverview, TheDayArrowsStepByCalendarDaysOverTheClockChanges)
{
    // Has to stand before the first QDateTime, since local times below are read in this zone.
    const ScopedTimeZone berlin("Europe/Berlin");
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    const QString token = unique().toUpper().left(6).replace(QRegularExpression(u"[0-9]"_s), u"Z"_s);
    // 00:30 in Berlin on the day the clocks go forward is 23:30 UTC the evening before
    const QDateTime justAfterMidnight(QDate(2026, 3, 29), QTime(0, 30));
    // Shows that the zone is in force: Berlin is one hour ahead of UTC until the change at 02:00,
    // so 00:30 falls on the evening before in UTC.
    ASSERT_EQ(justAfterMidnight.toUTC().date(), QDate(2026, 3, 28));
    complete(server, yard, weighIn(server, yard, plateOf(token, 1), justAfterMidnight));

    WeighingRoute route;
    ASSERT_TRUE(route.waitLoaded());
    WeighingListTab &tab = *route.listPage()->weighingsTab();
    choose(tab, 1); // "Alle"
    ASSERT_TRUE(waitShown(route, tab));
    // Until a day is picked, the list stands on today.
    EXPECT_EQ(tab.selectedDay(), QDate::currentDate());
    tab.searchField()->setText(token);

    struct Step {
        QToolButton *arrow;
        QDate shows;
        bool listed;
    };
    // Starts the day after the change, so the first step back must land on the short day.
    tab.pickDay(QDate(2026, 3, 30));
    // 29 March has 23 hours. Going back 24 hours from midnight on the 30th would end at 23:00 on
    // the 28th and skip it, so the steps must count calendar days. The one record is listed on the
    // 29th only, although its UTC date is the 28th.
    const Step spring[] = {
        {tab.previousDayButton(), QDate(2026, 3, 29), true},
        {tab.previousDayButton(), QDate(2026, 3, 28), false},
        {tab.nextDayButton(), QDate(2026, 3, 29), true},
        {tab.nextDayButton(), QDate(2026, 3, 30), false},
    };
    for (const Step &step : spring) {
        SCOPED_TRACE(step.shows.toString(Qt::ISODate).toStdString());
        step.arrow->click();
        ASSERT_TRUE(waitShown(route, tab));
        EXPECT_EQ(tab.selectedDay(), step.shows);
        EXPECT_EQ(tab.dayButton()->text(), step.shows.toString(u"dd.MM.yyyy"_s));
        ASSERT_EQ(tab.shownRecords().size(), step.listed ? 1 : 0);
        if (step.listed) {
            const CardSpec *card = &tab.listView()->cardModel()->card(0);
            // The card shows the local time, not 23:30 of the day before.
            EXPECT_TRUE(card->subtitles.contains(u"29.03.2026 00:30"_s))
                << card->subtitles.join(u" | "_s).toStdString();
        }
    }
    // the clocks go back: 25 October has 25 hours
    tab.pickDay(QDate(2026, 10, 25));
    tab.nextDayButton()->click();
    // From midnight on the 25th, 24 hours lead only to 23:00 of the same day, so counting hours
    // would not leave it.
    EXPECT_EQ(tab.selectedDay(), QDate(2026, 10, 26));
    tab.previousDayButton()->click();
    tab.previousDayButton()->click();
    EXPECT_EQ(tab.selectedDay(), QDate(2026, 10, 24));
    // The last arrows were clicked without waiting in between; the list must still come to rest
    // with its content loaded.
    ASSERT_TRUE(waitShown(route, tab));
}

namespace
{

struct StockDialogRun {
    // Stands between page and server to record and, where asked, answer requests. It is declared
    // before the route and so destroyed after it.
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
    std::unique_ptr<WeighingRoute> route;
    // A name of its own for each run, since the server is shared and the tests find their row by
    // this title.
    QString material = u"Splitt "_s + unique();
    QString priceId;

    StockDialogRun()
    {
        // Created on the server directly, past the proxy, so it does not appear among the recorded
        // requests.
        priceId = idOf(TestServer::shared().createRecord(
            u"bulk_goods_prices"_s, bulkGoodsPriceFormBody({.name = material,
                                                            .direction = u"sale"_s,
                                                            .customerType = u"business"_s,
                                                            .unit = u"pro Tonne"_s,
                                                            .price = 20,
                                                            .taxRate = 19})));
        // Built last, so the price exists before the page loads anything. That is why the route is
        // held by pointer.
        route = std::make_unique<WeighingRoute>(proxy.url());
    }
    WeighingPage &page() { return *route->listPage(); }
    // Goes to the stock tab first, since there the floating button adds a movement. It returns
    // null when no dialog came up.
    StockMovementDialog *openDialog()
    {
        page().tabs()->setCurrentIndex(WeighingPage::StockTabIndex);
        EXPECT_EQ(page().fab()->text().trimmed(), u"Transaktion hinzufügen"_s);
        page().fab()->click();
        StockMovementDialog *dialog = page().movementDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // The materials arrive after the dialog has opened. Until this run's price is among
            // the items there is nothing for fill() to select.
            EXPECT_TRUE(waitFor([&] {
                const auto items = dialog->materialField()->items();
                return std::any_of(items.begin(), items.end(), [&](const DropdownItem &item) {
                    return item.value.toString() == priceId;
                });
            }));
        }
        return dialog;
    }
    // Attempts as the proxy saw them, including those it refused itself, so the list can be longer
    // than what the server stored.
    QList<RecordedRequest> movementPosts() const
    {
        QList<RecordedRequest> posts;
        for (const auto &request : proxy.requests())
            if (request.method == "POST" &&
                request.path.startsWith("/api/collections/inventory_transactions/records"))
                posts.append(request);
        return posts;
    }
};

// Sets the material, type and quantity anew each time, so one dialog can serve several cases. An
// invalid QVariant stands for no material chosen. Empty notes leave the field as it is.
void fill(StockMovementDialog &dialog, const QVariant &material, bool withdrawal, const QString &quantity,
          const QString &notes = {})
{
    dialog.form()->setValue(u"material"_s, material);
    dialog.form()->setValue(u"type"_s, withdrawal ? u"manualSubtract"_s : u"manualAdd"_s);
    dialog.quantityField()->lineEdit()->setText(quantity);
    if (!notes.isEmpty())
        dialog.notesField()->textEdit()->setPlainText(notes);
}

} // namespace

TEST(WeighingOverview, TheStockDialogChecksItsFieldsBeforeItAsks)
{
    StockDialogRun run;
    ASSERT_TRUE(run.route->waitLoaded());
    StockMovementDialog *dialog = run.openDialog();
    ASSERT_NE(dialog, nullptr);

    // An empty error means the field has to be without one. Both fields are checked in each case,
    // so a message left over from the case before would fail.
    struct Case {
        bool withMaterial;
        bool withdrawal;
        QString quantity;
        QString materialError;
        QString quantityError;
    };
    // clang-format off
    const Case cases[] = {
        {false, false, u"5"_s,       u"Pflichtfeld"_s, QString()},
        {true,  false, QString(),    QString(), u"Pflichtfeld"_s},
        {true,  false, u"   "_s,     QString(), u"Pflichtfeld"_s},
        {true,  false, u"viel"_s,    QString(), u"Bitte Zahl eingeben"_s},
        {true,  false, u"1.234,5"_s, QString(), u"Bitte Zahl eingeben"_s},
        // a withdrawal is entered as the amount that leaves: never negative, never nothing
        {true,  true,  u"-2"_s,      QString(), u"Bitte eine Menge größer als 0 eingeben"_s},
        {true,  true,  u"0"_s,       QString(), u"Bitte eine Menge größer als 0 eingeben"_s},
        {true,  false, u"0,0"_s,     QString(), u"Bitte eine Menge größer als 0 eingeben"_s},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity.toStdString());
        fill(*dialog, c.withMaterial ? QVariant(run.priceId) : QVariant(), c.withdrawal, c.quantity);
        dialog->saveButton()->click();
        // Gives a request sent by mistake the time to reach the proxy before the count below is
        // taken.
        run.route->waitIdle();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->materialField()->errorText(), c.materialError);
        EXPECT_EQ(dialog->quantityField()->errorText(), c.quantityError);
    }
    // None of the refused inputs may have been sent; the checks happen in the dialog, not on the
    // server.
    EXPECT_TRUE(run.movementPosts().isEmpty());
    dialog->cancelButton()->click();
    // Cancelling must make the page let go of the dialog, not just hide it.
    EXPECT_TRUE(waitFor([&] { return run.page().movementDialog() == nullptr; }));
    EXPECT_TRUE(run.movementPosts().isEmpty());
}

TEST(WeighingOverview, ARefusedMovementKeepsTheDialogOpenAndARetryBooksIt)
{
    StockDialogRun run;
    ASSERT_TRUE(run.route->waitLoaded());
    // Read by the handler at each request, so changing it later lets the retry through without a
    // new handler.
    bool refuse = true;
    run.proxy.answerInstead([&](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (refuse && request.method == "POST" &&
            request.path.startsWith("/api/collections/inventory_transactions/records"))
            return RecordingProxy::Answer{400, R"({"code":400,"message":"Lager ist gesperrt.","data":{}})"};
        // No answer of its own: the request goes on to the real server.
        return std::nullopt;
    });
    StockMovementDialog *dialog = run.openDialog();
    ASSERT_NE(dialog, nullptr);
    // 2,5 with a comma, as the office types it
    fill(*dialog, run.priceId, true, u"2,5"_s, u"Bruch beim Verladen"_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    // Still the same dialog object, not a new one opened in its place.
    EXPECT_EQ(run.page().movementDialog(), dialog);
    // The server's own words must reach the user, whatever the dialog puts around them.
    EXPECT_TRUE(dialog->errorText().contains(u"Lager ist gesperrt."_s)) << dialog->errorText().toStdString();
    EXPECT_NE(run.route->notice(), u"Lagerbewegung gespeichert"_s);
    // A button still busy would block the retry.
    EXPECT_FALSE(dialog->saveButton()->isBusy());
    EXPECT_EQ(dialog->quantityField()->text(), u"2,5"_s);
    // The refusal is not repeated by itself; the second request must come from the user's press.
    ASSERT_EQ(run.movementPosts().size(), 1);
    run.route->shoot(u"refused_movement"_s, dialog);

    refuse = false;
    dialog->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return run.page().movementDialog() == nullptr; }));
    EXPECT_EQ(run.route->notice(), u"Lagerbewegung gespeichert"_s);
    const auto posts = run.movementPosts();
    ASSERT_EQ(posts.size(), 2);
    const QJsonObject body = QJsonDocument::fromJson(posts.last().body).object();
    // The user types 2,5 and the withdrawal turns it into -2.5. The whole body is compared, so a
    // field too many fails as well. The extra parentheses keep the macro from splitting the braces
    // at their commas.
    EXPECT_EQ(body, (QJsonObject{{u"material_name"_s, run.material},
                                 {u"bulk_goods_price"_s, run.priceId},
                                 {u"quantity_tons"_s, -2.5},
                                 {u"transaction_type"_s, u"manual_subtract"_s},
                                 {u"notes"_s, u"Bruch beim Verladen"_s}}));

    // the stock tab shows the reload: the movement and the stock it leaves, both in red
    StockTab &stock = *run.page().stockTab();
    ASSERT_TRUE(waitFor([&] { return stock.panel()->face() == StatePanel::Face::Content; }));
    run.route->waitIdle();
    // Null when no card has this run's material as its title; both lists are searched in the same
    // way.
    const auto rowOf = [&](CardListView *list) -> const CardSpec * {
        for (int row = 0; row < list->cardModel()->rowCount(); ++row)
            if (list->cardModel()->card(row).title == run.material)
                return &list->cardModel()->card(row);
        return nullptr;
    };
    const CardSpec *row = rowOf(stock.stockList());
    ASSERT_NE(row, nullptr);
    // The material is new and had no stock, so the withdrawal alone leaves -2.5 t.
    EXPECT_EQ(row->trailingText, u"-2.500 t"_s);
    EXPECT_EQ(row->avatarIcon, u"arrow_upward"_s);
    run.route->shoot(u"stock"_s);
    // the amounts are drawn whole, the notes in italics
    for (const int width : {1280, 600}) {
        run.route->window.resize(width, 800);
        settle();
        // At the narrow width a shortened amount would be drawn as another text and not be found.
        EXPECT_TRUE(drawnCard(stock.stockList(), run.material).contains(u"-2.500 t"_s))
            << width << ": " << drawnCard(stock.stockList(), run.material).join(u" | "_s).toStdString();
    }
    // From here on the list holds single movements, where the row before was the sum for the
    // material.
    stock.viewSwitch()->setSelected(StockTab::Movements);
    run.route->shoot(u"movements"_s);
    const CardSpec *movement = rowOf(stock.movementList());
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->trailingText, u"-2.500 t"_s);
    EXPECT_TRUE(movement->subtitles.contains(u"Manuelle Entnahme"_s));
    EXPECT_TRUE(movement->subtitles.contains(u"Bruch beim Verladen"_s));
    for (const int width : {1280, 600}) {
        run.route->window.resize(width, 800);
        settle();
        const auto runs = drawnCardRuns(stock.movementList(), run.material);
        const auto drawn = [&](const QString &text) {
            // Gives the end of the list when the text was not drawn whole. The ASSERT before each
            // use of the font keeps that end from being dereferenced.
            return std::find_if(runs.begin(), runs.end(), [&](const DrawnText &r) { return r.text == text; });
        };
        ASSERT_NE(drawn(u"-2.500 t"_s), runs.end()) << width;
        ASSERT_NE(drawn(u"Bruch beim Verladen"_s), runs.end()) << width;
        EXPECT_TRUE(drawn(u"Bruch beim Verladen"_s)->font.italic());
        ASSERT_NE(drawn(u"Manuelle Entnahme"_s), runs.end()) << width;
        // Checked as the counterpart: italics belong to the notes alone, not to the whole card.
        EXPECT_FALSE(drawn(u"Manuelle Entnahme"_s)->font.italic());
    }
}
