// The refusals the database raises itself, in its triggers: each must reach the client as its
// German text (and a weighing written meanwhile as the 409 the station reloads on), not as the
// record API's generic failure.
#include "core/utils/random_id.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "integration/server/server_api.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

const QString revisionText =
    u"Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen."_s;

// The text of every RAISE in the triggers the migrations made, by trigger name.
QMap<QString, QString> triggerTexts(TestServer &server)
{
    const QByteArray rows =
        server.sql("SELECT name, replace(sql, char(10), ' ') FROM sqlite_master WHERE type = 'trigger';\n");
    static const QRegularExpression raise(uR"(RAISE\s*\(\s*ABORT\s*,\s*'((?:[^']|'')*)'\s*\))"_s);
    QMap<QString, QString> texts;
    for (const QByteArray &row : rows.split('\n')) {
        const qsizetype bar = row.indexOf('|'); // the statement itself may hold "||"
        if (bar <= 0)
            continue;
        const QString sql = QString::fromUtf8(row.mid(bar + 1));
        const auto match = raise.match(sql);
        if (match.hasMatch())
            texts.insert(QString::fromUtf8(row.left(bar)), match.captured(1).replace(u"''"_s, u"'"_s));
    }
    return texts;
}

// The texts of the list that turns a trigger's refusal into its message.
QSet<QString> listedRefusals()
{
    QFile file(repoRoot() + u"/server/pb_hooks/refusals.js"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    const qsizetype from = source.indexOf(u"const DATABASE_REFUSALS = {"_s);
    const qsizetype to = source.indexOf(u"\n};"_s, from);
    static const QRegularExpression entry(QStringLiteral("text:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QSet<QString> texts;
    for (const auto &match : entry.globalMatch(source.mid(from, to - from)))
        texts.insert(match.captured(1));
    return texts;
}

} // namespace

TEST(DatabaseRefusals, EveryTriggersTextIsInTheListOfRefusals)
{
    const auto triggers = triggerTexts(TestServer::shared());
    const auto listed = listedRefusals();
    ASSERT_FALSE(listed.isEmpty());
    // the walk finds the triggers of every kind: holding, client links, the weighing revision
    EXPECT_GE(triggers.size(), 10);
    EXPECT_TRUE(triggers.values().contains(u"Der verknüpfte Kunde existiert nicht mehr."_s));
    EXPECT_TRUE(triggers.values().contains(revisionText));
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it)
        EXPECT_TRUE(listed.contains(it.value()))
            << it.key().toStdString() << ": " << it.value().toStdString();
}

// A weighing whose stored revision no writer's read can follow makes every write of it stale, as a
// write that read the weighing before another one changed it: the record API and the station's
// action route both answer 409 with the trigger's text, and nothing is written.
TEST(DatabaseRefusals, AStaleWeighingRevisionAnswers409WithItsText)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    const QString id = randomRecordId();
    server.createRecord(u"weighing_records"_s, weighInBody({.id = id,
                                                            .numberPlate = u"HH-RV 409"_s,
                                                            .weightIn = 12.5,
                                                            .weightInTime = QDateTime::currentDateTimeUtc(),
                                                            .notes = u"vorher"_s}));
    const QByteArray trigger =
        server.sql("SELECT sql FROM sqlite_master WHERE name = 'trg_weighing_records_revision';\n").trimmed();
    ASSERT_TRUE(trigger.startsWith("CREATE TRIGGER")) << trigger.toStdString();
    // the trigger is put back unchanged in the same transaction
    server.sql("BEGIN IMMEDIATE;\nDROP TRIGGER trg_weighing_records_revision;\n"
               "UPDATE weighing_records SET revision = 0.5 WHERE id = '" +
               id.toUtf8() + "';\n" + trigger + ";\nCOMMIT;\n");
    ASSERT_EQ(triggerTexts(server).value(u"trg_weighing_records_revision"_s), revisionText);

    const auto station = servertest::signInAs(server, u"dispatcher"_s);
    const auto patched = servertest::call(server, "PATCH", servertest::records(u"weighing_records"_s, id),
                                          QJsonObject{{u"notes"_s, u"nachher"_s}}, station.token);
    EXPECT_EQ(patched.status, 409) << patched.body.toStdString();
    EXPECT_EQ(servertest::messageOf(patched), revisionText);

    const QJsonObject stored = server.getRecord(u"weighing_records"_s, id);
    const auto amended = servertest::call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(id),
                                          QJsonObject{{u"action"_s, u"amend"_s},
                                                      {u"revision"_s, 0},
                                                      {u"updated"_s, stored.value(u"updated"_s)},
                                                      {u"reason"_s, u"Tippfehler"_s},
                                                      {u"notes"_s, u"nachher"_s}},
                                          station.token);
    EXPECT_EQ(amended.status, 409) << amended.body.toStdString();
    EXPECT_EQ(servertest::messageOf(amended), revisionText);
    EXPECT_EQ(server.getRecord(u"weighing_records"_s, id).value(u"notes"_s).toString(), u"vorher"_s);
}
