/*
 * Checks how a container is read from a PocketBase record with missing, blank or unknown fields,
 * and which JSON and volume text it gives back. Each case parses literal JSON into a record, reads
 * the container through fromRecord and compares its fields.
 */
#include "features/containers/data/models/container_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Text that does not parse becomes an empty object and reads like "{}", so a broken literal shows
// as defaults.
ContainerModel containerFrom(const QByteArray &json)
{
    return ContainerModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}
} // namespace

TEST(ContainerModel, ReadsLeniently)
{
    // Waste has two fallbacks: blank, null or absent means no waste type, while an unknown word
    // such as "beton" becomes schutt. Type and ownership fall back to m7 and company in each of
    // those situations, and case matters, so "C33" is read as m7.
    const struct {
        const char *json;
        ContainerStructureType type;
        std::optional<WasteType> waste;
        ContainerOwnership ownership;
    } cases[] = {
        {R"({"container_type":"c33","waste_type":"erde","ownership":"customer"})",
         ContainerStructureType::c33, WasteType::erde, ContainerOwnership::customer},
        {R"({"container_type":"C33","waste_type":"","ownership":""})", ContainerStructureType::m7,
         std::nullopt, ContainerOwnership::company},
        {"{}", ContainerStructureType::m7, std::nullopt, ContainerOwnership::company},
        {R"({"container_type":"kombi15","waste_type":"beton","ownership":"kunde"})",
         ContainerStructureType::kombi15, WasteType::schutt, ContainerOwnership::company},
        {R"({"waste_type":null})", ContainerStructureType::m7, std::nullopt, ContainerOwnership::company},
    };
    for (const auto &c : cases) {
        const auto container = containerFrom(c.json);
        EXPECT_EQ(container.containerType, c.type) << c.json;
        EXPECT_EQ(container.wasteType, c.waste) << c.json;
        EXPECT_EQ(container.ownership, c.ownership) << c.json;
    }

    const auto atYard = containerFrom(R"({"id":"k1","identifier":"M7-01","current_site":"","created":""})");
    EXPECT_EQ(atYard.currentSiteId, QString());
    EXPECT_FALSE(atYard.currentSite.has_value());
    // The flag is read by itself and not worked out from the missing site: without the key it is
    // false, even with an empty current_site.
    EXPECT_FALSE(atYard.isAtHomebase);
    // A blank stamp becomes the time of reading, so the check allows five seconds for the test to
    // get here.
    EXPECT_LE(std::abs(atYard.created.secsTo(QDateTime::currentDateTime())), 5);

    // The expanded site comes as a list with one entry here, and that entry is taken as the site;
    // the JSON test below passes it as a plain object.
    const auto onSite = containerFrom(R"({"current_site":"s1","is_at_homebase":false,
        "expand":{"current_site":[{"id":"s1","nickname":"Wohnanlage","latitude":51.33}]}})");
    ASSERT_TRUE(onSite.currentSite.has_value());
    EXPECT_EQ(onSite.currentSite->nickname, u"Wohnanlage"_s);
    EXPECT_EQ(onSite.currentSite->latitude, 51.33);
    // An id without its expansion gives no site object.
    EXPECT_FALSE(containerFrom(R"({"current_site":"s1"})").currentSite.has_value());
}

TEST(ContainerModel, JsonFormWritesNoWasteTypeAsEmptyTextAndVolumeInCubicMetres)
{
    const auto container =
        containerFrom(R"({"id":"k1","identifier":"M7-01","container_type":"m7","waste_type":"",
        "ownership":"customer","current_site":"s1","is_at_homebase":false,"expand":{"current_site":{"id":"s1"}}})");
    // Comparing the whole object also proves what is left out: the id and the expanded site do not
    // appear, and the site is written as its id. The missing waste type becomes empty text, not
    // null.
    EXPECT_EQ(container.toJson(), (QJsonObject{
                                      {u"identifier"_s, u"M7-01"_s},
                                      {u"container_type"_s, u"m7"_s},
                                      {u"waste_type"_s, u""_s},
                                      {u"ownership"_s, u"customer"_s},
                                      {u"current_site"_s, u"s1"_s},
                                      {u"is_at_homebase"_s, false},
                                  }));
    // A copy, so the original still has type m7 for the volume check below.
    auto sorted = container;
    sorted.wasteType = WasteType::gruenschnitt;
    EXPECT_EQ(sorted.toJson().value(u"waste_type"_s), u"gruenschnitt"_s);
    EXPECT_EQ(container.volumeDisplay(), u"7 m³"_s);
    // The volume text follows the type at the time of the call: 7 for m7, 33 after the change to
    // c33.
    sorted.containerType = ContainerStructureType::c33;
    EXPECT_EQ(sorted.volumeDisplay(), u"33 m³"_s);
}
