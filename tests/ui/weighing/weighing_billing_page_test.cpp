// The collective billing page against the test server: a receipt of a visit with two weighings is
// ticked as a whole, a failed billing keeps its selection and its key, the retry bills.
#include "core/theme/app_theme.h"
#include "features/weighing/presentation/pages/weighing_billing_page.h"
#include "support/recording_proxy.h"
#include "weighing_route_fixture.h"
#include "weighing_yard.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;
using namespace weighingtest;

namespace
{

// Filters by method and exact path and keeps the order of the recording, so at(0) is the first
// billing attempt and at(1) the retry.
QList<RecordedRequest> bills(const RecordingProxy &proxy)
{
    QList<RecordedRequest> posts;
    for (const auto &request : proxy.requests())
        if (request.method == "POST" && request.path == "/api/brantel/weighings/bill")
            posts.append(request);
    return posts;
}

// Ids come back sorted, so comparing them with an expected list says nothing about the order of
// the rows on the page.
QStringList shownIds(const WeighingBillingPage &page)
{
    QStringList ids;
    for (const auto &record : page.shownReceipts())
        ids.append(record.id);
    ids.sort();
    return ids;
}

// Takes its list by value, so callers can pass a temporary or a braced list and their own copy
// stays as it was.
QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

QStringList selected(const WeighingBillingPage &page)
{
    return sorted(QStringList(page.selection().cbegin(), page.selection().cend()));
}

// Keeps where the list draws each row's check box, in the viewport's coordinates.
class CheckBoxSpy : public QProxyStyle
{
public:
    // A named base style keeps the drawing the same whatever style the platform would pick; the
    // proxy style owns it.
    CheckBoxSpy() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Only item view check marks are noted, and the call still goes on to the base style, so
        // the list looks and behaves as usual while it is watched.
        if (element == PE_IndicatorItemViewItemCheck)
            boxes.append(option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // Mutable because drawPrimitive is const. Rectangles pile up over repaints until a caller
    // clears the list.
    mutable QList<QRect> boxes;
};

} // namespace

// Runs as one sequence on a single page: tick, refused billing, retry, then two attempts for
// another receipt. Each step starts from the selection, key and request count the step before left
// behind.
TEST(WeighingBilling, AReceiptIsBilledWholeAndARetryKeepsItsKey)
{
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const auto first = complete(server, yard, weighIn(server, yard, u"L-SB 1"_s, hourAgo));
    const auto second = complete(server, yard, continued(server, yard, first));
    // Only the second weighing is passed in, yet the receipt must list both ids. The billing steps
    // below rest on this, so it is asserted before the page opens.
    const QJsonObject visitReceipt =
        receiptOnAccount(server, yard, server.getRecord(u"weighing_records"_s, idOf(second)));
    ASSERT_EQ(sorted(visitReceipt.value(u"record_ids"_s).toVariant().toStringList()),
              sorted({idOf(first), idOf(second)}));
    const auto single = complete(server, yard, weighIn(server, yard, u"L-SB 2"_s, hourAgo.addSecs(120)));
    receiptOnAccount(server, yard, single);

    RecordingProxy proxy(QUrl(server.url()));
    bool refuse = false;
    // The handler reads refuse by reference at each request, so flipping the flag switches the
    // answer during the test. An empty optional lets the request through to the real server. A
    // refused request is recorded as well, which is why bills() counts it.
    proxy.answerInstead([&](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (refuse && request.path == "/api/brantel/weighings/bill")
            return RecordingProxy::Answer{
                503, R"({"code":503,"message":"Rechnungsdienst nicht erreichbar.","data":{}})"};
        return std::nullopt;
    });
    // The page talks to the proxy while the setup above went straight to the server, so the
    // recording holds none of the setup's requests.
    WeighingRoute route(proxy.url(), u"/weighing/billing"_s);
    auto *page = route.top<WeighingBillingPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    EXPECT_TRUE(page->billButton()->isVisible());
    EXPECT_FALSE(page->billButton()->isEnabled());
    EXPECT_EQ(page->summaryLabel()->text(), u"0 Positionen · ca. 0,00\u00A0€ brutto"_s);

    // the client's entry carries its name
    const int entry = page->clientBox()->findData(yard.client);
    // findData gives -1 for a client that is not in the box, and the text check after it would
    // then mean nothing.
    ASSERT_GE(entry, 0);
    EXPECT_EQ(page->clientBox()->itemText(entry), yard.clientName);
    page->chooseClient(yard.client);
    ASSERT_EQ(shownIds(*page), sorted({idOf(first), idOf(second), idOf(single)}));

    // either weighing of the visit ticks and unticks both
    struct Tick {
        QString id;
        bool on;
        QStringList selection;
    };
    // The rows build on each other from an empty selection: ticking the first gives both,
    // unticking the second gives none, ticking the second gives both again. The last row has to
    // leave both ticked, because the billing below sends that selection.
    const Tick ticks[] = {
        {idOf(first), true, sorted({idOf(first), idOf(second)})},
        {idOf(second), false, {}},
        {idOf(second), true, sorted({idOf(first), idOf(second)})},
    };
    for (const Tick &tick : ticks) {
        SCOPED_TRACE(tick.id.toStdString());
        page->setTicked(tick.id, tick.on);
        EXPECT_EQ(selected(*page), tick.selection);
    }
    // Positions count weighings, not receipts: one ticked receipt with two weighings reads as 2.
    // The amount is compared only up to its first decimal.
    EXPECT_TRUE(page->summaryLabel()->text().startsWith(u"2 Positionen · ca. 363,5"_s))
        << page->summaryLabel()->text().toStdString();
    EXPECT_TRUE(page->billButton()->isEnabled());

    // a refused billing keeps the selection and its key
    refuse = true;
    page->billButton()->click();
    // Not being busy is no proof on its own, since it could also hold before the request starts.
    // The request count shows that this attempt was really sent.
    ASSERT_TRUE(waitFor([&] { return !page->isBusy() && bills(proxy).size() == 1; }));
    EXPECT_TRUE(page->errorLabel()->text().startsWith(
        u"Abrechnung nicht bestätigt. Auswahl beibehalten und erneut prüfen: "_s))
        << page->errorLabel()->text().toStdString();
    EXPECT_TRUE(page->errorLabel()->text().contains(u"Rechnungsdienst nicht erreichbar."_s));
    route.shoot(u"billing_refused"_s);
    EXPECT_EQ(selected(*page), sorted({idOf(first), idOf(second)}));
    // The body of the refused request is kept whole, to be compared with the retry further down.
    const QJsonObject failed = QJsonDocument::fromJson(bills(proxy).at(0).body).object();
    const QString key = failed.value(u"id"_s).toString();
    EXPECT_EQ(key.size(), 15);
    // The sent ids are compared without sorting them first, so the page has to send them in
    // ascending order.
    EXPECT_EQ(failed.value(u"record_ids"_s).toVariant().toStringList(), sorted({idOf(first), idOf(second)}));

    // the retry is the same billing
    refuse = false;
    page->billButton()->click();
    ASSERT_TRUE(
        waitFor([&] { return !page->isBusy() && bills(proxy).size() == 2 && page->selection().isEmpty(); }));
    route.waitIdle();
    // Compares the entire body, not just the key: a retry that reused the key with other contents
    // would fail here.
    EXPECT_EQ(QJsonDocument::fromJson(bills(proxy).at(1).body).object(), failed);
    EXPECT_EQ(route.notice(), u"Sammelrechnungsentwurf unter Aufträge gespeichert."_s);
    EXPECT_TRUE(page->errorLabel()->text().isEmpty());
    // A confirmed billing gives up its key, so the next one cannot go out under it.
    EXPECT_EQ(page->billingKey(), std::nullopt);
    // The status is read from the server, which shows that the retry got past the proxy and billed
    // both weighings of the visit.
    for (const auto &record : {first, second})
        EXPECT_EQ(WeighingRecordModel::fromRecord(
                      pb::RecordModel(server.getRecord(u"weighing_records"_s, idOf(record))))
                      .status,
                  WeighingStatus::invoiced);
    // the billed receipt has left the list; the client stays chosen
    EXPECT_EQ(shownIds(*page), QStringList{idOf(single)});

    // a changed selection is a new billing: a new key
    refuse = true;
    // Billing is refused again so that this receipt stays unbilled and listed, and can be sent a
    // second time below.
    page->setTicked(idOf(single), true);
    page->billButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page->isBusy() && bills(proxy).size() == 3; }));
    const QString keyOfSingle =
        QJsonDocument::fromJson(bills(proxy).at(2).body).object().value(u"id"_s).toString();
    EXPECT_NE(keyOfSingle, key);
    // Unticking and ticking again ends at the same selection, yet the next key must differ: a key
    // belongs to an untouched selection, not to a set of ids.
    page->setTicked(idOf(single), false);
    page->setTicked(idOf(single), true);
    page->billButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page->isBusy() && bills(proxy).size() == 4; }));
    EXPECT_NE(QJsonDocument::fromJson(bills(proxy).at(3).body).object().value(u"id"_s).toString(),
              keyOfSingle);
    route.waitIdle();
}

TEST(WeighingBilling, TheListKeepsTheChosenClientsReceiptsOfThePeriod)
{
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    // Read once, so the weighing times and the periods below count from the same day even if
    // midnight passes during the test.
    const QDate today = QDate::currentDate();
    // 23:30 local on the end day is inside the period, 00:10 the day after is not
    const auto late = complete(
        server, yard, weighIn(server, yard, u"L-SP 1"_s, QDateTime(today.addDays(-2), QTime(23, 30))));
    // With today as the 10th, the late weighing is on the 8th at 23:30 and this one on the 9th at
    // 00:10. At UTC+1 the latter is still 23:10 on the 8th in UTC, so a period ending on the 8th
    // tells local days from UTC days.
    const auto early = complete(
        server, yard, weighIn(server, yard, u"L-SP 2"_s, QDateTime(today.addDays(-1), QTime(0, 10))));
    const auto unreceipted =
        complete(server, yard, weighIn(server, yard, u"L-SP 3"_s, QDateTime(today, QTime(0, 20))));
    receiptOnAccount(server, yard, late);
    receiptOnAccount(server, yard, early);
    // The record matters only by being on the server, where the list must leave it out.
    Q_UNUSED(unreceipted);

    WeighingRoute route({}, u"/weighing/billing"_s);
    auto *page = route.top<WeighingBillingPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    page->chooseClient(yard.client);
    // completed without a receipt is not billed
    EXPECT_EQ(shownIds(*page), sorted({idOf(late), idOf(early)}));
    page->setTicked(idOf(late), true);
    // The ticked receipt lies inside the new period too and stays listed, so the selection is
    // emptied by the change itself and not because the row went away.
    page->setPeriod(today.addDays(-5), today.addDays(-2));
    EXPECT_TRUE(page->selection().isEmpty()) << "a new period empties the selection";
    EXPECT_EQ(shownIds(*page), QStringList{idOf(late)});
    // This period ends before the earliest of the three weighings, so the chosen client has
    // nothing to show.
    page->setPeriod(today.addDays(-30), today.addDays(-10));
    EXPECT_TRUE(page->showsNoReceipts());
    route.shoot(u"billing_empty"_s);
    page->chooseClient(std::nullopt);
    EXPECT_EQ(page->summaryLabel()->text(), u"0 Positionen · ca. 0,00\u00A0€ brutto"_s);
}

TEST(WeighingBilling, AClickOnTheDrawnBoxOnTheRowOrSpaceTicksAReceipt)
{
    AppTheme::apply(*qApp); // the style sheet's item padding is what moved the box's hit area
    auto &server = TestServer::shared();
    const Yard yard = openYard(server);
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const auto first = complete(server, yard, weighIn(server, yard, u"L-SK 1"_s, hourAgo));
    const auto second = complete(server, yard, weighIn(server, yard, u"L-SK 2"_s, hourAgo.addSecs(60)));
    receiptOnAccount(server, yard, first);
    receiptOnAccount(server, yard, second);

    CheckBoxSpy spy; // outlives the list that paints with it
    WeighingRoute route({}, u"/weighing/billing"_s);
    auto *page = route.top<WeighingBillingPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    page->chooseClient(yard.client);
    QListWidget *list = page->receiptList();
    ASSERT_EQ(list->count(), 2);
    // Set on this list alone, so the noted boxes are its own. A widget does not take ownership of
    // a style given this way.
    list->setStyle(&spy);
    settle();
    // Finds where a row's box is really painted instead of working it out from the style.
    // repaint() draws at once, so the boxes are there when the loop reads them; clearing first
    // drops those of earlier paints. A row without a box gives an invalid rectangle, which the
    // caller asserts on.
    const auto boxOf = [&](int row) {
        spy.boxes.clear();
        list->viewport()->repaint();
        const QRect rowRect = list->visualItemRect(list->item(row));
        for (const QRect &box : std::as_const(spy.boxes))
            if (rowRect.contains(box.center()))
                return box;
        return QRect();
    };
    // Ids are read from the row, so the test does not depend on which of the two receipts comes
    // first.
    const auto idAt = [&](int row) { return list->item(row)->data(Qt::UserRole).toString(); };
    const auto click = [&](QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        settle();
    };

    // on the drawn box, then on the row's text: each click ticks, the next unticks
    const QRect box = boxOf(0);
    ASSERT_TRUE(box.isValid()) << "no check box drawn on the first row";
    const QPoint onText = list->visualItemRect(list->item(0)).center();
    // Each point is clicked twice and ends unticked, so the second point starts from the same
    // empty selection as the first.
    for (const QPoint at : {box.center(), onText}) {
        SCOPED_TRACE(u"click at %1,%2"_s.arg(at.x()).arg(at.y()).toStdString());
        click(at);
        EXPECT_EQ(selected(*page), QStringList{idAt(0)});
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_TRUE(page->summaryLabel()->text().startsWith(u"1 Positionen · ca. "_s))
            << page->summaryLabel()->text().toStdString();
        EXPECT_TRUE(page->billButton()->isEnabled());
        click(at);
        EXPECT_TRUE(page->selection().isEmpty());
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    }

    // the keyboard: Space on the current row, twice on the same row
    list->setFocus();
    // Moving to the row must not tick it by itself; the selection is expected to change only with
    // Space.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_EQ(selected(*page), QStringList{idAt(1)});
    route.shoot(u"billing_ticked"_s);
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_TRUE(page->selection().isEmpty());
    // The row has to stay current after a toggle, otherwise the second Space would land on another
    // row or on none.
    EXPECT_EQ(list->currentRow(), 1);
    // Takes the spy off the list while both still exist, so the remaining work paints with the
    // regular style.
    list->setStyle(nullptr);
    route.waitIdle();
}
