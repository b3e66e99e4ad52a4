/*
 * Checks the way settings travel between stored records, typed settings and the text of the
 * settings form. Record fields go through recordFrom into AppSettingsModel::fromRecord, while form
 * text goes straight to the free functions that check and save it. The tests share no state and
 * can run in any order.
 */
#include "features/settings/data/models/app_settings_model.h"
#include "features/settings/presentation/cubits/settings_cubit.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
pb::RecordModel recordFrom(const QByteArray &fields)
{
    // The fields are pasted in front of the id, so they must be empty or end in a comma. Otherwise
    // the text is no valid JSON and the record comes out empty.
    return pb::RecordModel(
        QJsonDocument::fromJson(
            "{" + fields +
            R"("id":"s1","created":"2024-05-01 12:30:00.000Z","updated":"2024-05-01 12:30:00.000Z"})")
            .object());
}
} // namespace

TEST(AppSettingsModel, PortAndAddressReadsOfStoredValues)
{
    // A number is cut to its whole part, so 502.9 reads as 502, but text must hold a whole number,
    // so "502.9" reads as 0. The address keeps its blanks here.
    const struct {
        const char *fields;
        int port;
        const char *ip;
    } cases[] = {
        {R"("scale_port":502,"scale_ip":"10.0.0.9",)", 502, "10.0.0.9"},
        {R"("scale_port":"502",)", 502, ""},
        {R"("scale_port":502.9,)", 502, ""},
        {R"("scale_port":"502.9",)", 0, ""},
        {R"("scale_port":"abc",)", 0, ""},
        {R"("scale_port":true,)", 1, ""},
        {R"("scale_port":false,)", 0, ""},
        {R"("scale_port":null,"scale_ip":null,)", 0, ""},
        {R"("scale_ip":" 10.0.0.9 ",)", 0, " 10.0.0.9 "},
        {"", 0, ""},
    };
    for (const auto &c : cases) {
        const auto settings = AppSettingsModel::fromRecord(recordFrom(c.fields));
        EXPECT_EQ(settings.scalePort, c.port) << c.fields;
        EXPECT_EQ(settings.scaleIp, QString::fromUtf8(c.ip)) << c.fields;
        EXPECT_EQ(settings.id, u"s1"_s);
    }
    // Without the two timestamps that recordFrom adds, the conversion throws.
    EXPECT_THROW(AppSettingsModel::fromRecord(pb::RecordModel(QJsonObject{{u"id"_s, u"s1"_s}})),
                 std::invalid_argument);
    const auto settings = AppSettingsModel::fromRecord(recordFrom(R"("scale_port":502,"scale_ip":"h",)"));
    // The id and timestamps stay out of the written body.
    EXPECT_EQ(settings.toJson(), (QJsonObject{{u"scale_ip"_s, u"h"_s}, {u"scale_port"_s, 502}}));
}

TEST(SettingsForm, PortChecksGiveTheFirstFailingMessage)
{
    const QString required = u"Pflichtfeld"_s;
    const QString notANumber = u"Ungültige Portnummer"_s;
    const QString range = u"Port muss zwischen 1 und 65535 liegen"_s;
    // The checks run from blank to not numeric to out of range. 80.5 and 1e3 pass as numbers and
    // meet the range message.
    const struct {
        QString text;
        std::optional<QString> message;
    } cases[] = {
        {u""_s, required},           {u"   "_s, required},     {u"abc"_s, notANumber},
        {u"12a"_s, notANumber},      {u"0"_s, range},          {u"70000"_s, range},
        {u"65536"_s, range},         {u"-1"_s, range},         {u"80.5"_s, range},
        {u"1e3"_s, range},           {u"1"_s, std::nullopt},   {u"65535"_s, std::nullopt},
        {u" 1234 "_s, std::nullopt}, {u"502"_s, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scalePortCheck(c.text), c.message) << c.text.toStdString();
}

TEST(SettingsForm, SavedValuesTrimTheAddressAndReadThePort)
{
    EXPECT_EQ(appSettingsFormBody(scaleSettingsValues(u"  10.0.0.5\t"_s, u" 502 "_s)),
              (QJsonObject{{u"scale_ip"_s, u"10.0.0.5"_s}, {u"scale_port"_s, 502}}));
    // Unreadable text falls back to 1234.
    EXPECT_EQ(scalePortValue(u"abc"_s), 1234);
}
