/*
 * Checks the text search over construction sites by running `filterSites` on three fixed sites and
 * comparing the ids that come back. A site matches when the query is part of one of its searched
 * texts, ignoring case. Which client name counts depends on `isCompany`.
 */
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
ConstructionSiteModel site(const QString &id, const QString &nickname, const QString &street,
                           const QString &city, std::optional<ClientModel> client = std::nullopt)
{
    ConstructionSiteModel s;
    s.id = id;
    s.nickname = nickname;
    s.street = street;
    s.city = city;
    s.client = std::move(client);
    return s;
}
ClientModel client(const QString &name, const QString &company, bool isCompany)
{
    ClientModel c;
    c.name = name;
    c.companyName = company;
    c.isCompany = isCompany;
    return c;
}
// Keeps the list's order, so comparing the ids also checks that filtering does not reorder the
// sites.
QStringList ids(const QList<ConstructionSiteModel> &sites)
{
    QStringList out;
    for (const auto &s : sites)
        out.append(s.id);
    return out;
}
} // namespace

TEST(ConstructionSiteSearch, MatchesNicknameStreetCityAndTheClientsDisplayName)
{
    // The first two clients each have a personal and a company name and differ in the flag, so a
    // search through the wrong name would find a site it should not. The third site has no client,
    // which the search must cope with.
    const QList<ConstructionSiteModel> sites{
        site(u"a"_s, u"Abriss Nord"_s, u"Ringstraße"_s, u"Leipzig"_s,
             client(u"Max Muster"_s, u"Bau GmbH"_s, true)),
        site(u"b"_s, u"Neubau"_s, u"Gartenweg"_s, u"Halle (Saale)"_s,
             client(u"Erika Weber"_s, u"Weber AG"_s, false)),
        site(u"c"_s, u"Lager"_s, u"Am Ring"_s, u"Düsseldorf"_s),
    };
    struct Case {
        QString query;
        QStringList expected;
    };
    const QList<Case> cases{
        {QString(), {u"a"_s, u"b"_s, u"c"_s}},
        {u"RING"_s, {u"a"_s, u"c"_s}}, // street, any case, order kept
        {u"bau gmbh"_s, {u"a"_s}},     // company name of a company client
        {u"weber ag"_s, {}},           // a private client is found by name only
        {u"erika"_s, {u"b"_s}},
        {u"max"_s, {}},      // a company client is not found by its person's name
        {u" leipzig"_s, {}}, // not trimmed
        {u"(saale)"_s, {u"b"_s}},
        {u"DÜSSEL"_s, {u"c"_s}}, // Unicode case folding
        {u"abriss nord"_s, {u"a"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(filterSites(sites, c.query)), c.expected) << c.query.toStdString();
}
