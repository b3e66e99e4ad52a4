/*
 * Drives the construction site form from opening its route to the record stored on the server, for
 * new and for existing sites. Tests set and read fields by key, except for the position, which has
 * a field object of its own. The client and user lists arrive after the form has opened, so a test
 * waits for its own client before choosing it. Names are made unique because the tests share one
 * server, and a saved record is fetched again to see what was really stored. The last test puts a
 * proxy in between that answers with empty lists.
 */
#include "core/map/location_picker_dialog.h"
#include "core/map/location_picker_field.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/construction_sites/presentation/pages/construction_site_form_page.h"
#include "support/recording_proxy.h"
#include "ui/construction_sites/sites_route_fixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct FormFixture : SitesRoute {
    // Looked up afresh on each call and null once the form is no longer on top, which is how
    // opening and closing are noticed.
    ConstructionSiteFormPage *form() const { return top<ConstructionSiteFormPage>(); }

    // A new site needs no payload; editing passes the model whose values fill the form.
    void open(const QString &location, std::any payload = {})
    {
        router->push(location, std::move(payload));
        // A failed ASSERT in a helper leaves only the helper, so the test itself goes on with its
        // next line.
        ASSERT_TRUE(waitFor([this] { return form() != nullptr; }));
    }
    // Waits for the selection lists, with the client among them.
    void waitForClient(const QString &clientId) const
    {
        // Waits for this one id and not just for a filled list, because the shared server also
        // holds clients from other tests.
        ASSERT_TRUE(waitFor([&] {
            const auto &clients = form()->clients();
            return std::any_of(clients.cbegin(), clients.cend(),
                               [&](const ClientModel &c) { return c.id == clientId; });
        }));
    }
    // Null and an empty string both read as empty here; a test that has to tell them apart asks
    // the form for the value itself.
    QString text(const QString &key) const { return form()->form()->value(key).toString(); }
    void set(const QString &key, const QVariant &value) const { form()->form()->setValue(key, value); }
    QString errorOf(const QString &key) const { return form()->form()->field(key)->errorText(); }
    void saveAndWaitClosed()
    {
        // For saves that are expected to succeed. A refused save leaves the form open, and the
        // wait then runs out.
        form()->saveButton()->click();
        ASSERT_TRUE(waitFor([this] { return form() == nullptr; }));
    }
};

QString newClient(ClientFormValues values = {})
{
    // Replaces whatever name the caller passed in; the other values are kept.
    values.name = unique(u"Kunde"_s);
    return idOf(TestServer::shared().createRecord(u"clients"_s, clientFormBody(values)));
}

QJsonObject siteNamed(const QString &nickname)
{
    QUrlQuery query;
    // Matches the whole nickname. FullyEncoded below percent-encodes characters such as the
    // quotes, so the filter arrives as one query value.
    query.addQueryItem(u"filter"_s, u"nickname=\"%1\""_s.arg(nickname));
    const auto items = TestServer::shared()
                           .admin("GET", u"/api/collections/construction_sites/records?"_s +
                                             query.toString(QUrl::FullyEncoded))
                           .object()[u"items"_s]
                           .toArray();
    // Empty for no match and also for several, so a filled result shows that exactly one site was
    // stored.
    return items.size() == 1 ? items.first().toObject() : QJsonObject();
}

} // namespace

// Two rounds on the same form: first every required field is blank, then only the position is
// missing.
TEST(ConstructionSiteFormPage, RequiredFieldsAndThePositionAreCheckedBeforeAnythingIsSent)
{
    FormFixture f;
    const QString clientId = newClient();
    f.open(u"/construction-sites/new"_s);
    EXPECT_EQ(f.form()->accessibleName(), u"Neue Baustelle"_s);
    f.waitForClient(clientId);
    // Blanks alone must count as missing. The client is left unchosen and is expected to report
    // the same error.
    for (const char16_t *key : {u"nickname", u"street", u"postalCode", u"city"})
        f.set(QString::fromUtf16(key), u"   "_s);
    f.form()->saveButton()->click();
    // Lets a request that should not have been sent finish before the checks.
    ASSERT_TRUE(f.waitIdle());
    for (const char16_t *key : {u"nickname", u"clientId", u"street", u"postalCode", u"city"})
        EXPECT_EQ(f.errorOf(QString::fromUtf16(key)), u"Pflichtfeld"_s)
            << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(f.errorOf(u"houseNumber"_s), QString());
    EXPECT_EQ(f.form()->location()->errorText(), u"Bitte wählen Sie einen Standort aus"_s);

    // Everything but the position filled in: the notice names what is missing.
    const QString nickname = unique(u"NoPos"_s);
    f.set(u"nickname"_s, nickname);
    f.set(u"clientId"_s, clientId);
    f.set(u"street"_s, u"Weg"_s);
    f.set(u"postalCode"_s, u"04109"_s);
    f.set(u"city"_s, u"Leipzig"_s);
    f.form()->saveButton()->click();
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.notice(), u"Bitte wählen Sie einen Standort aus"_s);
    EXPECT_NE(f.form(), nullptr);
    // The form staying open does not prove that nothing was sent, so the server is searched as
    // well.
    EXPECT_TRUE(siteNamed(nickname).isEmpty());
}

TEST(ConstructionSiteFormPage, ANewSiteIsSentTrimmedWithThePresetsAndOnlyTheDatesGiven)
{
    // The stored start is the raw text from the server, empty where no date was given.
    struct Case {
        const char *what;
        QVariant start;
        QString storedStart;
    };
    const QList<Case> cases{
        {"no date", QVariant(), QString()},
        {"5 March 2026", QDate(2026, 3, 5), u"2026-03-05 00:00:00.000Z"_s},
    };
    // One fixture for both cases: the form closes after each save and is opened again, with a new
    // nickname so that the search finds one site.
    FormFixture f;
    const QString clientId = newClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString nickname = unique(u"Neu"_s);
        f.open(u"/construction-sites/new"_s);
        f.waitForClient(clientId);
        // The record is later searched by the nickname without these blanks, so finding it already
        // shows that they were removed.
        f.set(u"nickname"_s, QString(u"  "_s + nickname + u" "_s));
        f.set(u"clientId"_s, clientId);
        f.set(u"street"_s, u" Ringstraße "_s);
        f.set(u"houseNumber"_s, u"   "_s);
        f.set(u"postalCode"_s, u"04109"_s);
        f.set(u"city"_s, u"Leipzig"_s);
        f.set(u"ortsteil"_s, u"   "_s);
        f.set(u"plannedStart"_s, c.start);
        f.form()->location()->setValue(GeoPoint{51.34, 12.37});
        f.form()->saveButton()->click();
        // Checked straight after the click and before any waiting: the button has to be busy at
        // once, not only when the request is under way.
        EXPECT_TRUE(f.form()->saveButton()->isBusy());
        ASSERT_TRUE(waitFor([&f] { return f.form() == nullptr; }));
        EXPECT_EQ(f.notice(), u"Baustelle gespeichert"_s);

        const QJsonObject record = siteNamed(nickname);
        ASSERT_FALSE(record.isEmpty());
        const auto stored = ConstructionSiteModel::fromRecord(pb::RecordModel(record));
        // Read raw: the model reads an empty or unknown status and type as these defaults too, and
        // a planned date without its time of day.
        EXPECT_EQ(record[u"status"_s].toString(), u"geplant"_s);
        EXPECT_EQ(record[u"site_type"_s].toString(), u"baustelle"_s);
        // 5 March is stored as midnight UTC of the same day. Converting local midnight from a zone
        // one hour ahead would give 4 March, 23:00.
        EXPECT_EQ(record[u"planned_start"_s].toString(), c.storedStart);
        EXPECT_EQ(record[u"planned_end"_s].toString(), QString());
        EXPECT_EQ(stored.street, u"Ringstraße"_s);
        // A missing house number and an empty one are both accepted, since the blanks typed in
        // must merely not be stored.
        EXPECT_EQ(stored.houseNumber.value_or(QString()), QString());
        EXPECT_EQ(stored.ortsteil, QString());
        EXPECT_EQ(stored.clientId, clientId);
        EXPECT_EQ(stored.responsibleUserId.value_or(QString()), QString());
        EXPECT_DOUBLE_EQ(stored.latitude, 51.34);
    }
}

// The form is filled with values the client lacks before the address is copied. If they stayed,
// the site would mix two addresses, such as house number 12a on the client's street.
TEST(ConstructionSiteFormPage, CopyingTheClientsAddressReplacesEveryAddressField)
{
    FormFixture f;
    // Has no house number, country or region, so those fields have to end up empty.
    const QString clientId = newClient({.street = u"Marktplatz"_s,
                                        .postalCode = u"06108"_s,
                                        .city = u"Halle"_s,
                                        .ortsteil = u"Altstadt"_s,
                                        .latitude = 51.48,
                                        .longitude = 11.97});
    f.open(u"/construction-sites/new"_s);
    EXPECT_FALSE(f.form()->copyAddressButton()->isEnabled()); // no client chosen yet
    f.waitForClient(clientId);
    f.set(u"nickname"_s, u"Bleibt"_s);
    f.set(u"houseNumber"_s, u"12a"_s);
    f.set(u"country"_s, u"Deutschland"_s);
    f.set(u"bundesland"_s, u"Sachsen"_s);
    f.set(u"regierungsbezirk"_s, u"Leipzig"_s);
    f.set(u"kreis"_s, u"Nordsachsen"_s);
    // Choosing a client is what enables the copy button; it was disabled a few steps earlier.
    f.set(u"clientId"_s, clientId);
    ASSERT_TRUE(f.form()->copyAddressButton()->isEnabled());

    f.form()->copyAddressButton()->click();
    EXPECT_EQ(f.notice(), u"Kundenadresse übernommen"_s);
    EXPECT_EQ(f.text(u"street"_s), u"Marktplatz"_s);
    EXPECT_EQ(f.text(u"postalCode"_s), u"06108"_s);
    EXPECT_EQ(f.text(u"city"_s), u"Halle"_s);
    EXPECT_EQ(f.text(u"ortsteil"_s), u"Altstadt"_s);
    // Set before the copy and not present on the client, so these must be cleared.
    for (const char16_t *key : {u"houseNumber", u"country", u"bundesland", u"regierungsbezirk", u"kreis"})
        EXPECT_EQ(f.text(QString::fromUtf16(key)), QString()) << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(f.form()->location()->value(), (GeoPoint{51.48, 11.97}));
    // Not part of the address, so copying leaves it alone.
    EXPECT_EQ(f.text(u"nickname"_s), u"Bleibt"_s);
}

// The site starts with both planned dates and only the start is cleared, so the end shows that the
// other date survives the save.
TEST(ConstructionSiteFormPage, EmptyingAStoredDateRemovesItOnTheServer)
{
    FormFixture f;
    const QString clientId = newClient();
    const QString nickname = unique(u"Edit"_s);
    const QJsonObject record = createSiteRecord(nickname, {.clientId = clientId,
                                                           .latitude = 51.3,
                                                           .longitude = 12.3,
                                                           .plannedStart = QDate(2026, 3, 1),
                                                           .plannedEnd = QDate(2026, 3, 31),
                                                           .houseNumber = u"7"_s,
                                                           .siteType = u"lieferadresse"_s});
    const auto site = ConstructionSiteModel::fromRecord(pb::RecordModel(record));
    f.open(u"/construction-sites/%1/edit"_s.arg(site.id), site);
    EXPECT_EQ(f.form()->accessibleName(), u"Baustelle bearbeiten"_s);
    // Needed before the client field is read, because the choice can only show a client that its
    // list offers.
    f.waitForClient(clientId);
    EXPECT_EQ(f.form()->form()->value(u"plannedStart"_s).toDate(), QDate(2026, 3, 1));
    EXPECT_EQ(f.text(u"houseNumber"_s), u"7"_s);
    EXPECT_EQ(f.text(u"clientId"_s), clientId);

    // A null value stands for an emptied date field.
    f.set(u"plannedStart"_s, QVariant());
    f.saveAndWaitClosed();
    EXPECT_EQ(f.notice(), u"Baustelle gespeichert"_s);
    const QJsonObject saved = TestServer::shared().getRecord(u"construction_sites"_s, site.id);
    // Read raw: the dates with their time of day.
    EXPECT_EQ(saved[u"planned_start"_s].toString(), QString());
    // The end keeps its day and its midnight time. An empty start beside it means the save cleared
    // that date; an update that just left it out would have kept 1 March.
    EXPECT_EQ(saved[u"planned_end"_s].toString(), u"2026-03-31 00:00:00.000Z"_s);
    const auto stored = ConstructionSiteModel::fromRecord(pb::RecordModel(saved));
    EXPECT_EQ(stored.siteType, SiteType::lieferadresse);
    EXPECT_EQ(stored.houseNumber, u"7"_s);
}

// The first save is stopped by validation, the second is sent and refused by the server; the form
// stays open both times.
TEST(ConstructionSiteFormPage, AClientThatIsNotOfferedMustBeChosenAgainAndAFailedSaveKeepsTheChoices)
{
    FormFixture f;
    const QString clientId = newClient();
    const TestUser responsible = TestServer::shared().createUser(u"worker"_s, unique(u"Boss"_s));
    const QJsonObject record = createSiteRecord(unique(u"Gone"_s), {.latitude = 51.3, .longitude = 12.3});
    auto site = ConstructionSiteModel::fromRecord(pb::RecordModel(record));
    // Changed in the model only; the record on the server does not get this id.
    site.clientId = u"clientnotthere"_s;
    f.open(u"/construction-sites/%1/edit"_s.arg(site.id), site);
    f.waitForClient(clientId);
    // An id that is not in the list becomes no choice at all, so the required check catches it and
    // the unknown id is not sent back.
    EXPECT_TRUE(f.form()->form()->value(u"clientId"_s).isNull());
    f.form()->saveButton()->click();
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.errorOf(u"clientId"_s), u"Pflichtfeld"_s);

    // The site is deleted behind the form's back: the save fails and keeps the choices.
    ASSERT_EQ(TestServer::shared()
                  .admin("DELETE", u"/api/collections/construction_sites/records/"_s + site.id)
                  .status,
              204);
    // Chosen after the deletion, so validation passes and the failure has to come from the server.
    f.set(u"clientId"_s, clientId);
    f.set(u"responsibleUserId"_s, responsible.id);
    f.form()->saveButton()->click();
    ASSERT_TRUE(waitFor([&f] { return !f.form()->saveButton()->isBusy() && !f.notice().isEmpty(); }));
    ASSERT_TRUE(f.waitIdle());
    ASSERT_NE(f.form(), nullptr);
    // The code in the notice ties the failure to the deleted record and not to a field of the
    // form.
    EXPECT_TRUE(f.notice().contains(u"404"_s)) << f.notice().toStdString();
    EXPECT_EQ(f.text(u"clientId"_s), clientId);
    EXPECT_EQ(f.text(u"responsibleUserId"_s), responsible.id);
    EXPECT_TRUE(f.form()->saveButton()->isEnabled());
}

// Checks both choices twice on one form: right after it opens, when they must be disabled, and
// once the client list is there.
TEST(ConstructionSiteFormPage, TheClientAndUserChoicesWaitClosedForTheirLists)
{
    FormFixture f;
    const QString clientId = newClient();
    // Pushes directly instead of calling open(), whose wait could let the lists arrive before the
    // disabled state is checked.
    f.router->push(u"/construction-sites/new"_s);
    ASSERT_NE(f.form(), nullptr);
    // The fields belong to the form, which stays open for the whole test, so the pointers remain
    // valid for both loops.
    const auto choices = {f.form()->form()->field(u"clientId"_s),
                          f.form()->form()->field(u"responsibleUserId"_s)};
    for (FormField *field : choices)
        EXPECT_FALSE(field->isEnabled()) << field->key().toStdString();
    f.waitForClient(clientId);
    for (FormField *field : choices)
        EXPECT_TRUE(field->isEnabled()) << field->key().toStdString();
}

namespace
{
// Has to be the first base of the fixture below, so that the proxy has an address when the route
// options are put together.
struct SitesProxy {
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
};
// The site routes with the client's requests through a proxy, which may answer for the server.
struct ProxiedSitesRoute
    : SitesProxy,
      RouteFixture<ConstructionSiteListPage, ConstructionSiteRepository, ClientRepository> {
    // SitesProxy is not named here but is still built before RouteFixture, through its default
    // initialiser, so proxy.url() can be read.
    ProxiedSitesRoute()
        : RouteFixture({.initialLocation = u"/construction-sites"_s,
                        .shellRoutes = {constructionSitesRoute(), clientsRoute()},
                        .clientUrl = proxy.url(),
                        .awaitList = false})
    {
    }
};
} // namespace

// A database with no clients and no users: the two lists arrive empty, and the choices open all
// the same (nothing waits closed for lists that came).
TEST(ConstructionSiteFormPage, EmptyListsStillOpenTheClientAndUserChoices)
{
    ProxiedSitesRoute f;
    // Set up before the form is opened, so that its two list requests get this answer. For other
    // requests nullopt leaves the reply to the server.
    f.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.method == "GET" && (request.path.startsWith("/api/collections/clients/records") ||
                                        request.path.startsWith("/api/collections/users/records")))
            return RecordingProxy::Answer{
                200, R"({"page":1,"perPage":500,"totalItems":0,"totalPages":0,"items":[]})"};
        return std::nullopt;
    });
    f.router->push(u"/construction-sites/new"_s);
    auto *form = f.top<ConstructionSiteFormPage>();
    ASSERT_NE(form, nullptr);
    // Waits for the requests to end and not for a client: with empty lists, a wait for a client
    // would run out.
    ASSERT_TRUE(f.waitIdle());
    for (const QString &key : {u"clientId"_s, u"responsibleUserId"_s})
        EXPECT_TRUE(form->form()->field(key)->isEnabled()) << key.toStdString();
    // Shows that the prepared answer was used, as the shared server may well hold clients from
    // other tests.
    EXPECT_TRUE(form->clients().isEmpty());
}
