/*
 * Pins how a booking is read from a PocketBase record, which texts and flags it derives, and what
 * JSON goes back out. Literal JSON is parsed, wrapped in a record and handed to fromRecord, and
 * the results are compared with fixed values. The last two tests pass one pb::RelatedModels to a
 * run of reads and compare each booking with a separate read that has none. There the order of the
 * reads matters, because an earlier read may leave related records behind for later ones.
 */
#include "features/container_bookings/data/models/container_booking_model.h"

#include "core/pocketbase/related_models.h"

#include "support/time_zone.h"
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Reads without a RelatedModels argument, so the related records come from this JSON alone; that
// makes the result the reference for the shared reads further down. A literal that does not parse
// gives an empty object, so a typo in a test's JSON shows up as default values and not as a parse
// error.
ContainerBookingModel bookingFrom(const QByteArray &json)
{
    return ContainerBookingModel::fromRecord(pb::RecordModel(QJsonDocument::fromJson(json).object()));
}

} // namespace

TEST(ContainerBookingModel, UnknownOrBlankTextsReadAsTheDefaults)
{
    struct Case {
        const char *json;
        ContainerStructureType type;
        WasteType waste;
        ContainerTransportAction action;
        BookingStatus status;
    };
    using enum ContainerStructureType;
    // The rows go from absent keys, through exact matches, to near misses and wrong JSON types.
    // Matching is case sensitive: "C33" falls back to m7 although "c33" is known. A number, a null
    // and an unknown word such as "holen" or "done" end at the same defaults as a missing key, and
    // the read still succeeds.
    const Case cases[] = {
        {R"({})", m7, WasteType::schutt, ContainerTransportAction::anstellen, BookingStatus::pending},
        {R"({"requested_container_type":"c33","waste_type":"erde","transport_action":"tauschen","status":"declined"})",
         c33, WasteType::erde, ContainerTransportAction::tauschen, BookingStatus::declined},
        {R"({"requested_container_type":"C33","waste_type":"Erde","transport_action":"","status":"ACCEPTED"})",
         m7, WasteType::schutt, ContainerTransportAction::anstellen, BookingStatus::pending},
        {R"({"requested_container_type":7,"waste_type":null,"transport_action":"holen","status":"done"})", m7,
         WasteType::schutt, ContainerTransportAction::anstellen, BookingStatus::pending},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto booking = bookingFrom(c.json);
        EXPECT_EQ(booking.requestedContainerType, c.type);
        EXPECT_EQ(booking.wasteType, c.waste);
        EXPECT_EQ(booking.transportAction, c.action);
        EXPECT_EQ(booking.status, c.status);
    }
}

TEST(ContainerBookingModel, DatesAreCalendarDaysInEveryTimeZone)
{
    // east of UTC a date written at midnight UTC must not slip to the day before, nor west to the next
    for (const char *zone : {"Pacific/Kiritimati", "America/Anchorage", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        // Set before the read and kept until the end of the loop body, so both reading the dates
        // and writing them in toJson run under the zone.
        testsupport::ScopedTimeZone tz(zone);
        // In Anchorage midnight UTC on 30 March is still the afternoon of the 29th, so going
        // through local time would give the wrong day. In Berlin the clocks go forward on 30
        // March: from local midnight to local midnight on 2 April there are 71 hours, which whole
        // 24-hour steps would count as 2 days instead of 3.
        const auto booking =
            bookingFrom(R"({"start_date":"2025-03-30 00:00:00.000Z","end_date":"2025-04-02 00:00:00.000Z"})");
        EXPECT_EQ(booking.startDate, QDate(2025, 3, 30));
        EXPECT_EQ(booking.endDate, QDate(2025, 4, 2));
        EXPECT_EQ(booking.durationDays(), 3);
        EXPECT_EQ(booking.toJson().value(u"start_date"_s), u"2025-03-30"_s);
        EXPECT_EQ(booking.toJson().value(u"end_date"_s), u"2025-04-02"_s);
    }
    // An empty date and a text that is no date both become today.
    const auto blank = bookingFrom(R"({"start_date":"","end_date":"gestern"})");
    EXPECT_EQ(blank.startDate, QDate::currentDate());
    EXPECT_EQ(blank.endDate, QDate::currentDate());
    // The duration is the distance between the two days, so a booking that starts and ends on the
    // same day has 0 days, not 1.
    EXPECT_EQ(blank.durationDays(), 0);
}

TEST(ContainerBookingModel, DerivedTexts)
{
    const auto booking = bookingFrom(
        R"({"requested_container_type":"c15","waste_type":"gruenschnitt","street":"Am Hang 3","postal_code":"04109",
        "city":"Leipzig","preferred_time_start":"07:30"})");
    // The stored names are turned into display labels: c15 brings its volume along, and
    // gruenschnitt gets its umlaut.
    EXPECT_EQ(booking.requestedContainerDescription(), u"C 15 (15 m³) - Grünschnitt"_s);
    EXPECT_EQ(booking.fullAddress(), u"Am Hang 3, 04109 Leipzig"_s); // one blank without ortsteil
    EXPECT_EQ(booking.timeWindowDisplay(), u"07:30 - ??"_s);

    // The counterpart with an ortsteil, which goes between postal code and city, and with the end
    // of the time window in place of its start.
    const auto withOrtsteil = bookingFrom(
        R"({"street":"Weg 1","postal_code":"1","city":"Stadt","ortsteil":"Au","preferred_time_end":"09:00"})");
    EXPECT_EQ(withOrtsteil.fullAddress(), u"Weg 1, 1 Au Stadt"_s);
    EXPECT_EQ(withOrtsteil.timeWindowDisplay(), u"?? - 09:00"_s);

    const auto noTimes = bookingFrom(R"({"preferred_time_start":"","preferred_time_end":null})");
    EXPECT_FALSE(noTimes.timeWindowDisplay().has_value());
}

TEST(ContainerBookingModel, LinkedOfferFlags)
{
    struct Case {
        const char *offers;
        bool hasOffers, hasQuotation, hasInvoice;
    };
    // Any linked document sets hasOffers, while the other two flags depend on the document type:
    // an orderConfirmation is an offer but neither quotation nor invoice. The last row has the
    // quotation behind the broken invoice, so reading must go on past the broken one.
    const Case cases[] = {
        {R"([])", false, false, false},
        {R"([{"id":"o1","document_type":"orderConfirmation"}])", true, false, false},
        {R"([{"id":"o1","document_type":"quotation"},{"id":"o2","document_type":"invoice"}])", true, true,
         true},
        // a document with broken lines still shows with its header, the booking still reads
        {R"([{"id":"o1","document_type":"invoice","line_items_json":"kein json"},
             {"id":"o2","document_type":"quotation"}])",
         true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offers);
        // The first part has to be a QByteArray, since two plain character pointers cannot be
        // added. The closing "}}" ends expand and then the booking. The record has no top-level
        // linked_offers ids, so the flags here come from the expanded documents.
        const auto booking =
            bookingFrom(QByteArray(R"({"id":"b1","expand":{"linked_offers":)") + c.offers + "}}");
        EXPECT_EQ(booking.hasOffers(), c.hasOffers);
        EXPECT_EQ(booking.hasQuotation(), c.hasQuotation);
        EXPECT_EQ(booking.hasInvoice(), c.hasInvoice);
    }
}

TEST(ContainerBookingModel, WritesWhatItReads)
{
    // The record holds the client and the offer twice, as plain ids and as expanded objects, and
    // mixes filled with empty optional texts.
    const auto booking = bookingFrom(
        R"({"id":"b1","client":"c1","construction_site":"","requested_container_type":"md5","waste_type":"sperrmuell",
        "transport_action":"abholen","assigned_container":"k1","vehicle":"v1","start_date":"2025-06-01 00:00:00.000Z",
        "end_date":"2025-06-04 00:00:00.000Z","preferred_time_start":"08:00","preferred_time_end":"",
        "street":"S","postal_code":"P","city":"C","ortsteil":"","latitude":51.5,"longitude":12.25,"status":"accepted",
        "notes":"","admin_notes":"intern","linked_offers":["o1"],
        "expand":{"client":{"id":"c1","name":"Kunde"},"linked_offers":[{"id":"o1","document_type":"invoice"}]}})");
    const QJsonObject json = booking.toJson();
    // One key for each top-level field above except id and expand. A field added to or dropped
    // from toJson changes the count and has to be entered here on purpose.
    EXPECT_EQ(json.size(), 21);
    // An empty relation or time was read as absent and is written as null, not as the empty text
    // it came from.
    EXPECT_EQ(json.value(u"construction_site"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(json.value(u"preferred_time_start"_s), u"08:00"_s);
    EXPECT_EQ(json.value(u"preferred_time_end"_s), QJsonValue(QJsonValue::Null));
    // Linked documents are written as their ids, without the expanded content.
    EXPECT_EQ(json.value(u"linked_offers"_s), QJsonArray{u"o1"_s});
    EXPECT_FALSE(json.contains(u"id"_s) || json.contains(u"created"_s) || json.contains(u"expand"_s));

    // written and read back, everything but the expansions and stamps comes back equal
    QJsonObject record = json;
    // toJson leaves the id out, so it has to be put back before the record can equal the booking.
    record.insert(u"id"_s, booking.id);
    // The nulls just written are turned back into the empty texts of the first record, so this
    // read starts from the same form as the first one.
    record.insert(u"construction_site"_s, QString());
    record.insert(u"preferred_time_end"_s, QString());
    // Emptied to match the expected booking, whose linked offers are cleared below.
    record.insert(u"linked_offers"_s, QJsonArray{});
    auto back = ContainerBookingModel::fromRecord(pb::RecordModel(record));
    auto expected = booking;
    // The rebuilt record has no expand, so the client object cannot come back; the client id is
    // still part of the comparison.
    expected.client.reset();
    expected.linkedOffers.clear();
    // Neither JSON carries the stamps, so they are copied over to keep the time of each read out
    // of the comparison.
    back.created = expected.created;
    back.updated = expected.updated;
    EXPECT_EQ(back, expected);
}

TEST(ContainerBookingFormValues, BodyKeepsAbsentThingsNull)
{
    ContainerBookingFormValues values;
    values.clientId = u"c1"_s;
    values.constructionSiteId = QString(); // "none chosen" may come as an empty id too
    values.startDate = QDate(2025, 1, 5);
    values.endDate = QDate(2025, 1, 9);
    // Hour and minute are padded to two digits each in the body, giving "07:05".
    values.preferredTimeStart = QTime(7, 5);
    values.notes = std::nullopt;
    values.adminNotes = u"intern"_s;
    const QJsonObject body = containerBookingFormBody(values);
    // Unset values keep their key and are sent as null. In a PocketBase update a key that is left
    // out leaves the stored value alone, so dropping it would make a field impossible to clear.
    EXPECT_EQ(body.size(), 18);
    EXPECT_FALSE(body.contains(u"status"_s)); // a change never touches the status
    EXPECT_EQ(body.value(u"construction_site"_s), QJsonValue(QJsonValue::Null));
    // The vehicle was not set at all; it ends as the same null as the construction site, which was
    // set to an empty id.
    EXPECT_EQ(body.value(u"vehicle"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"preferred_time_start"_s), u"07:05"_s);
    EXPECT_EQ(body.value(u"preferred_time_end"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"start_date"_s), u"2025-01-05"_s);
    EXPECT_EQ(body.value(u"notes"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"admin_notes"_s), u"intern"_s);
}

TEST(ContainerBookingModel, ReadsOfOneListShareRelatedRecordsButSeeEveryChange)
{
    // three bookings of one client and one offer; the third sees the client after a rename
    const QByteArray first =
        R"({"id":"b1","client":"c1","expand":{
             "client":{"collectionId":"cl","id":"c1","updated":"2025-01-01 10:00:00.000Z","name":"Alt"},
             "linked_offers":[{"collectionId":"of","id":"o1","updated":"2025-01-01 10:00:00.000Z","title":"A1",
                               "document_type":"invoice"}]}})";
    // replace changes the array in place, so each variant starts from its own copy of the first
    // record.
    QByteArray second = first;
    second.replace(R"("id":"b1")", R"("id":"b2")");
    QByteArray renamed = first;
    // The replaced text spans the end of the client's stamp and its name. The offer has the same
    // 10:00 stamp but is followed by a title, so it stays unchanged and can still be shared while
    // the client moves to 11:00.
    renamed.replace(R"("id":"b1")", R"("id":"b3")")
        .replace(R"(10:00:00.000Z","name":"Alt")", R"(11:00:00.000Z","name":"Neu")");
    // a record of another collection with the same id and time is no client
    const QByteArray otherKind =
        R"({"id":"b4","expand":{
             "client":{"collectionId":"cl","id":"o1","updated":"2025-01-01 10:00:00.000Z","name":"Kunde o1"},
             "linked_offers":[{"collectionId":"of","id":"c1","updated":"2025-01-01 10:00:00.000Z","title":"A2"}]}})";

    // One object serves all four reads; a new one for each booking would leave nothing to share.
    pb::RelatedModels related;
    QList<ContainerBookingModel> shared;
    // The rename comes after two reads of the old client, so the old version is already known when
    // the new one arrives. All reads finish before the first check, which also shows that a later
    // read leaves earlier bookings as they were.
    for (const auto &json : {first, second, renamed, otherKind})
        shared.append(ContainerBookingModel::fromRecord(
            pb::RecordModel(QJsonDocument::fromJson(json).object()), &related));
    for (int i = 0; i < shared.size(); ++i) {
        SCOPED_TRACE(i);
        // This list must keep the order of the loop above, since both are matched by index.
        const auto alone = bookingFrom(QList<QByteArray>{first, second, renamed, otherKind}.at(i));
        // Stops the test here if a client is missing, because the next lines dereference both.
        ASSERT_TRUE(shared.at(i).client && alone.client);
        EXPECT_EQ(shared.at(i).client->name, alone.client->name);
        EXPECT_EQ(shared.at(i).client->updated, alone.client->updated);
        ASSERT_EQ(shared.at(i).linkedOffers.size(), 1);
        EXPECT_EQ(shared.at(i).linkedOffers.at(0).title, alone.linkedOffers.at(0).title);
        EXPECT_EQ(shared.at(i).linkedOffers.at(0).documentType, alone.linkedOffers.at(0).documentType);
    }
    // Fixed names on top of the comparison, so the test also fails if shared and separate reads
    // are wrong in the same way.
    EXPECT_EQ(shared.at(1).client->name, "Alt");
    EXPECT_EQ(shared.at(2).client->name, "Neu");
    EXPECT_EQ(shared.at(3).client->name, "Kunde o1");
    EXPECT_EQ(shared.at(3).linkedOffers.at(0).title.value_or(QString()), "A2");
}

TEST(ContainerBookingModel, BookingsOfOneListLinkingTheSameDocumentsKeepTheirOwnOrderAndChanges)
{
    // the same two documents linked in both orders, and once after the second one changed
    const auto json = [](const char *id, const QByteArray &offers) -> QByteArray {
        return QByteArray(R"({"id":")") + id +
               R"(","client":"c1","start_date":"2025-01-02","end_date":"2025-01-03",
                   "created":"2025-01-01 09:00:00.000Z","updated":"2025-01-01 09:00:00.000Z","expand":{
                   "client":{"collectionId":"cl","id":"c1","updated":"2025-01-01 10:00:00.000Z","name":"K"},
                   "construction_site":{"collectionId":"si","id":"s1","updated":"u","nickname":"Hof"},
                   "linked_offers":[)" +
               offers + "]}}";
    };
    const QByteArray first = R"({"collectionId":"of","id":"o1","updated":"t1","title":"Erstes",
                                 "document_type":"quotation"})";
    const QByteArray second = R"({"collectionId":"of","id":"o2","updated":"t1","title":"Zweites",
                                  "document_type":"invoice"})";
    // Title and stamp change together. The stamps "t1" and "t2" are no readable dates, so the
    // change has to be noticed without parsing them as times.
    QByteArray secondChanged = second;
    secondChanged.replace(R"("t1","title":"Zweites")", R"("t2","title":"Zweites neu")");
    // b2 reverses the order of b1, b3 has the newer second document, b4 returns to the older one
    // after that, and b5 links none. Reusing a list by its ids without their order would break b2,
    // and ignoring the stamp would break b3 or b4.
    const QList<QByteArray> records = {
        json("b1", first + "," + second),
        json("b2", second + "," + first),
        json("b3", first + "," + secondChanged),
        json("b4", first + "," + second),
        json("b5", QByteArray()),
    };

    pb::RelatedModels related;
    for (const auto &record : records) {
        SCOPED_TRACE(record.toStdString());
        const auto shared = ContainerBookingModel::fromRecord(
            pb::RecordModel(QJsonDocument::fromJson(record).object()), &related);
        const auto alone = bookingFrom(record);
        EXPECT_EQ(shared.client->name, alone.client->name);
        EXPECT_EQ(shared.constructionSite->nickname, alone.constructionSite->nickname);
        QStringList titles;
        for (const auto &offer : shared.linkedOffers)
            titles.append(offer.title.value_or(QString()));
        QStringList expected;
        for (const auto &offer : alone.linkedOffers)
            expected.append(offer.title.value_or(QString()));
        // Comparing lists of titles checks number, order and version of the documents at once.
        EXPECT_EQ(titles, expected);
    }
    // Reads a record again with the same related object, now that it has been through all five
    // bookings.
    const auto reread = [&](int i) {
        return ContainerBookingModel::fromRecord(
            pb::RecordModel(QJsonDocument::fromJson(records.at(i)).object()), &related);
    };
    // b2 puts the second document first and must still get the old title, although b3 brought the
    // newer one in between.
    EXPECT_EQ(reread(1).linkedOffers.at(0).title.value_or(QString()), u"Zweites"_s);
    EXPECT_EQ(reread(2).linkedOffers.at(1).title.value_or(QString()), u"Zweites neu"_s);
    EXPECT_TRUE(reread(4).linkedOffers.isEmpty());
    EXPECT_TRUE(reread(0).hasInvoice() && reread(0).hasQuotation());
}
