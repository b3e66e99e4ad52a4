/*
 * Tests the offer builder's cubit from the first edit to the issued offer: delayed saving,
 * revision conflicts, failed saves, the local recovery copy, finalising, copying and row edits. A
 * Desk signs in one user and sends the builder's requests through a proxy that records them and
 * can hold them or answer in the server's place. Edits go first into a local store and then, if
 * the draft may be sent, to the server with the revision it is based on. Tests usually edit, await
 * flush, then compare the cubit, the recorded requests and the stored copy.
 */
#include "core/state/launch.h"
#include "core/storage/secure_store.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/offer_model.h"
#include "support/recording_proxy.h"
#include "support/seed.h"
#include "support/signed_in_client.h"

#include <QCoro/QCoroTimer>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Compared as a whole path, so the finalize and reconcile routes do not count as saves.
const QByteArray savePath = "/api/brantel/offers/save";

// Each call makes a new row id. A changed copy of the returned entry keeps that id, which is how
// update finds the row to replace. With its text and price the row also passes the checks made
// before finalising.
OfferEntry position(const QString &text = u"Container 7 m³"_s, double price = 100)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.text = text;
    entry.unit = u"Stk"_s;
    entry.quantity = 1;
    entry.price = price;
    return entry;
}

// The save as the route received it.
OfferDraftValues sentDraft(const RecordedRequest &request)
{
    return readOfferDraft(QJsonDocument::fromJson(request.body).object());
}

OfferRecoveryCopy copyOf(const QString &text)
{
    return OfferRecoveryCopy::fromText(text);
}

QString newClient()
{
    ClientFormValues client;
    client.name = unique(u"Kunde"_s);
    return seed<ClientModel>(TestServer::shared(), u"clients"_s, clientFormBody(client)).id;
}

// Reads through the test server and not through a Desk's proxy, so it adds nothing to the recorded
// requests.
BuilderOfferModel storedOffer(const QString &id)
{
    return BuilderOfferModel::fromRecord(pb::RecordModel(TestServer::shared().getRecord(u"offers"_s, id)));
}

// One signed-in office user whose builder talks to the server through a recording proxy.
struct Desk {
    // A given store is only borrowed and must outlive the Desk, so tests declare it first. Without
    // one the copies go to the keyring, where another process can find them.
    explicit Desk(const QString &role = u"dispatcher"_s, SecureStore *recoveryStore = nullptr)
        : user(role), proxy(QUrl(TestServer::shared().url())), client(proxy.url(), user.store),
          store(recoveryStore ? recoveryStore : &keyring)
    {
        clientId = newClient();
    }
    // Runs also when a failed ASSERT leaves the test early. The cubits finish their writes and the
    // client its requests while the store, the client and the proxy still exist; without this wait
    // a late answer could reach destroyed objects.
    ~Desk()
    {
        for (const auto &cubit : opened)
            await(cubit->closeWhenWritten());
        waitFor([this] { return client.pendingRequests() == 0; }, 15000);
    }

    // A new holder, as a new page (or the program after a restart) makes one.
    std::shared_ptr<OfferBuilderCubit> open(std::optional<QString> id = std::nullopt, bool copy = false)
    {
        // All holders of a Desk share the client and the store, but each has a repository of its
        // own. The list keeps a holder alive until the Desk ends, even when the test has dropped
        // its own pointer.
        auto cubit =
            std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(client), *store);
        opened.append(cubit);
        await(cubit->initialize(id, copy));
        return cubit;
    }

    // In the order of arrival. Requests that the proxy holds or answers itself are in the list as
    // well, so this counts attempts and not successful saves.
    QList<RecordedRequest> saves() const
    {
        QList<RecordedRequest> found;
        for (const auto &request : proxy.requests())
            if (request.path == savePath)
                found.append(request);
        return found;
    }
    // Leaves out plain record and list requests, so tests can compare the calls of the special
    // routes exactly.
    QList<QByteArray> routePaths() const
    {
        QList<QByteArray> found;
        for (const auto &request : proxy.requests())
            if (request.path.startsWith("/api/brantel/"))
                found.append(request.path);
        return found;
    }

    // The key holds the user's id and not the offer's: there is one copy per user, and opening a
    // new offer can bring up the edits of another one.
    std::optional<OfferRecoveryCopy> storedCopy()
    {
        const auto text = await(store->read(OfferBuilderCubit::recoveryKeyPrefix + user.user.id));
        if (!text)
            return std::nullopt;
        return copyOf(*text);
    }

    // A saved draft with one position; the holder is left open.
    std::shared_ptr<OfferBuilderCubit> savedDraft()
    {
        // The client has to be set, as an offer without one is not sent. Afterwards the draft has
        // revision 1 and its copy is stored as not dirty.
        auto cubit = open();
        cubit->setHeader(&OfferHeaderValues::client, clientId);
        cubit->add(position());
        await(cubit->flush());
        EXPECT_FALSE(cubit->isDirty()) << cubit->errorText().value_or(QString()).toStdString();
        return cubit;
    }

    // Members are built in this order: the proxy's address and the user's session must exist
    // before the client, and the keyring before the pointer to it.
    SignedInClient user;
    RecordingProxy proxy;
    pb::PbClient client;
    KeychainSecureStore keyring;
    SecureStore *store;
    QString clientId;
    QList<std::shared_ptr<OfferBuilderCubit>> opened;
};

// A task that ends well gives a text of its own, so a comparison with an expected message fails
// instead of passing by accident.
QString failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"kein Fehler"_s;
}

} // namespace

TEST(OfferBuilderCubit, ANewOfferWithoutClientIsKeptLocallyButNeverSent)
{
    Desk desk;
    auto cubit = desk.open();
    EXPECT_FALSE(cubit->isLoading());
    EXPECT_EQ(cubit->header().title, u"Angebot"_s);
    EXPECT_EQ(cubit->header().voucherDate, QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(cubit->header().reviewState, u"draft"_s);
    // The id exists before the first save and has the length of a PocketBase record id, so the
    // local copy and the later record can share it.
    EXPECT_EQ(cubit->id().size(), 15);

    cubit->add(position());
    await(cubit->flush());
    // Flushing writes the local copy even though the missing client keeps the draft from being
    // sent.
    EXPECT_TRUE(desk.saves().isEmpty());
    EXPECT_TRUE(cubit->isDirty());
    const auto copy = desk.storedCopy();
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(copy->dirty);
    EXPECT_EQ(copy->draft.id, cubit->id());
    EXPECT_EQ(copy->draft.document, cubit->document().toJson());
}

TEST(OfferBuilderCubit, EditsInABurstAreSavedOnce750MillisecondsAfterTheLast)
{
    Desk desk;
    auto cubit = desk.open();
    QElapsedTimer sinceLastEdit;
    qint64 sentAfter = -1;
    // Used only as a probe: the function notes when the first save arrives and returns false, so
    // nothing is held back.
    desk.proxy.holdWhen([&](const RecordedRequest &request) {
        if (request.path == savePath && sentAfter < 0)
            sentAfter = sinceLastEdit.elapsed();
        return false;
    });
    QElapsedTimer clock;
    clock.start();
    // With this edit at 0 ms and the next at about 500 ms, the save is due at about 1250 ms. A
    // timer that did not start again would send at 750 ms, only 250 ms after the last edit, and
    // fail the check below.
    cubit->setHeader(&OfferHeaderValues::client, desk.clientId);
    // nothing goes out within the first half second
    ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= 500; }));
    EXPECT_TRUE(desk.saves().isEmpty());
    cubit->add(position());
    sinceLastEdit.start();

    ASSERT_TRUE(waitFor([&] { return !cubit->isDirty() && !cubit->isSaving(); }));
    ASSERT_EQ(desk.saves().size(), 1);
    EXPECT_GE(sentAfter, OfferBuilderCubit::autosaveDelayMs - 20); // timers may fire a little early
    const OfferDraftValues body = sentDraft(desk.saves().first());
    EXPECT_EQ(body.header.client, desk.clientId);
    EXPECT_EQ(body.document, cubit->document().toJson());
    // Revision 0 stands for a draft the server does not have yet; the answer to the first save
    // raises it to 1.
    EXPECT_EQ(body.expectedRevision, 0);
    EXPECT_EQ(cubit->expectedRevision(), 1);
    EXPECT_EQ(cubit->record()->id, cubit->id());
    // the copy written after the save is no longer offered
    EXPECT_FALSE(desk.storedCopy()->dirty);
}

TEST(OfferBuilderCubit, AnEditDuringARequestIsSentByTheSameSaveAfterIt)
{
    Desk desk;
    auto cubit = desk.open();
    cubit->setHeader(&OfferHeaderValues::client, desk.clientId);
    cubit->add(position());
    desk.proxy.holdWhen([](const RecordedRequest &request) { return request.path == savePath; });

    bool firstEnded = false;
    bool secondEnded = false;
    // The holder and the flag are parameters because a coroutine keeps its parameters in its
    // frame. The cubit so stays alive while the save is suspended.
    const auto waitFirst = [](std::shared_ptr<OfferBuilderCubit> holder, bool *ended) -> QCoro::Task<> {
        co_await holder->save();
        *ended = true;
    };
    launch(waitFirst(cubit, &firstEnded));
    // Only once the request is held is its body fixed, so the title set below cannot slip into the
    // first save.
    ASSERT_TRUE(waitFor([&] { return desk.proxy.heldCount() == 1; }));
    launch(waitFirst(cubit, &secondEnded)); // joins the running save
    cubit->setHeader(&OfferHeaderValues::title, u"Angebot Erdarbeiten"_s);
    EXPECT_TRUE(cubit->isSaving());

    // The condition is dropped before the release; otherwise the second save would be held as well
    // and neither waiter would end.
    desk.proxy.holdWhen({});
    desk.proxy.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return firstEnded && secondEnded; }));
    // Two calls of save and one edit make two requests: the first with the old title, the second
    // with the new one and with revision 1 from the first answer.
    ASSERT_EQ(desk.saves().size(), 2);
    EXPECT_EQ(sentDraft(desk.saves().at(0)).header.title, u"Angebot"_s);
    const OfferDraftValues second = sentDraft(desk.saves().at(1));
    EXPECT_EQ(second.header.title, u"Angebot Erdarbeiten"_s);
    EXPECT_EQ(second.expectedRevision, 1);
    EXPECT_FALSE(cubit->isDirty());
    EXPECT_EQ(cubit->expectedRevision(), 2);
    await(cubit->flush()); // the edit's own timer finds nothing left to send
    EXPECT_EQ(desk.saves().size(), 2);
}

// The document's JSON is built once for each state of it: an edit that keeps the number of rows
// still reaches the next save and the copy stored after it.
TEST(OfferBuilderCubit, EachRowEditAfterASaveIsInTheNextSaveAndItsCopy)
{
    InMemorySecureStore memory;
    Desk desk(u"dispatcher"_s, &memory);
    auto cubit = desk.savedDraft();
    // A second row is needed for the swap and so that one row is left after the removal.
    cubit->add(position(u"Abfuhr"_s, 50));
    await(cubit->flush());
    // The edits build on each other. The first two keep two rows, so a check that only compares
    // the number of rows would miss them; the last leaves one.
    const struct {
        const char *edit;
        std::function<void(OfferBuilderCubit &)> make;
    } edits[] = {
        {"quantity",
         [](OfferBuilderCubit &holder) {
             OfferEntry row = holder.document().rows.at(1);
             row.quantity += 2;
             holder.update(row);
         }},
        {"order", [](OfferBuilderCubit &holder) { holder.reorder(1, 0); }},
        {"removal", [](OfferBuilderCubit &holder) { holder.remove(holder.document().rows.at(0).id); }},
    };
    for (const auto &each : edits) {
        const QJsonObject before = cubit->document().toJson();
        each.make(*cubit);
        // Makes sure the edit had an effect, since the comparisons below would also hold for an
        // unchanged document.
        ASSERT_NE(cubit->document().toJson(), before) << each.edit;
        await(cubit->flush());
        ASSERT_FALSE(cubit->isDirty()) << each.edit;
        EXPECT_EQ(sentDraft(desk.saves().last()).document, cubit->document().toJson()) << each.edit;
        const auto copy = desk.storedCopy();
        ASSERT_TRUE(copy.has_value()) << each.edit;
        EXPECT_EQ(copy->draft.document, cubit->document().toJson()) << each.edit;
        // The copy must carry the revision from after the save. With the older one, restoring it
        // later would look like a conflict.
        EXPECT_EQ(copy->draft.expectedRevision, cubit->expectedRevision()) << each.edit;
    }
}

TEST(OfferBuilderCubit, ADraftChangedElsewhereStopsSavingAndFinalising)
{
    Desk desk;
    auto mine = desk.savedDraft();
    // Both holders start from revision 1. This one saves first and takes the draft to revision 2,
    // so the other's save, still based on 1, is refused.
    auto theirs = desk.open(mine->id());
    theirs->setHeader(&OfferHeaderValues::title, u"Von nebenan"_s);
    await(theirs->flush());
    ASSERT_FALSE(theirs->isDirty());

    mine->setHeader(&OfferHeaderValues::title, u"Meins"_s);
    await(mine->flush());
    EXPECT_TRUE(mine->hasConflict());
    EXPECT_TRUE(mine->isDirty());
    EXPECT_EQ(mine->errorText(), u"Das Angebot wurde inzwischen geändert. Bitte neu laden."_s);
    // Counted after the refused save, which did reach the server; from here on no further one may
    // be sent.
    const auto sent = desk.saves().size();
    // an edit clears the server's text, which no longer describes the draft; the conflict stays
    mine->setHeader(&OfferHeaderValues::title, u"Noch einmal"_s);
    EXPECT_EQ(mine->errorText(), std::nullopt);
    EXPECT_TRUE(mine->hasConflict());
    await(mine->flush());
    EXPECT_EQ(desk.saves().size(), sent);
    // the edits are still kept locally
    EXPECT_EQ(desk.storedCopy()->draft.header.title, u"Noch einmal"_s);
    // Finalising tries no save during a conflict and is refused because the draft still has
    // unsaved edits.
    EXPECT_EQ(failureOf(mine->finalize()), u"Entwurf zuerst vollständig speichern."_s);

    // taking the stored draft ends the conflict
    await(mine->reloadServer());
    EXPECT_FALSE(mine->hasConflict());
    EXPECT_FALSE(mine->isDirty());
    EXPECT_EQ(mine->header().title, u"Von nebenan"_s);
    EXPECT_FALSE(desk.storedCopy().has_value());
}

TEST(OfferBuilderCubit, AFailedSaveKeepsTheEditsAndWaitsForTheNextOne)
{
    Desk desk;
    auto cubit = desk.open();
    cubit->setHeader(&OfferHeaderValues::client, desk.clientId);
    cubit->add(position());
    bool down = true;
    // While the flag is set, saves get this answer and do not reach the server. Other requests
    // pass through, and so do saves once the flag is cleared.
    desk.proxy.answerInstead(
        [&down](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
            if (down && request.path == savePath)
                return RecordingProxy::Answer{502, QByteArray()}; // a gateway without an answer of the server
            return std::nullopt;
        });
    await(cubit->flush());
    EXPECT_TRUE(cubit->isDirty());
    // A failed request says nothing about the stored revision. It must not count as a conflict,
    // because that would block the repeated save below.
    EXPECT_FALSE(cubit->hasConflict());
    EXPECT_EQ(cubit->errorText(), u"Speichern fehlgeschlagen."_s);
    // The flush ends after one failed attempt and does not repeat it on its own.
    EXPECT_EQ(desk.saves().size(), 1);

    down = false;
    await(cubit->save()); // "Erneut speichern"
    EXPECT_FALSE(cubit->isDirty());
    EXPECT_FALSE(cubit->errorText().has_value());
    EXPECT_EQ(desk.saves().size(), 2);
}

TEST(OfferBuilderCubit, ARowTextTheServerRefusesShowsItsMessageAndKeepsTheEdit)
{
    Desk desk;
    auto cubit = desk.open();
    cubit->setHeader(&OfferHeaderValues::client, desk.clientId);
    // One character above the limit of 2,000.
    OfferEntry entry = position(QString(2001, u'x'));
    cubit->add(entry);
    await(cubit->flush());
    EXPECT_TRUE(cubit->isDirty());
    EXPECT_FALSE(cubit->hasConflict());
    EXPECT_EQ(cubit->errorText(), u"Zeile 1: Der Text ist zu lang (höchstens 2.000 Zeichen)."_s);
    EXPECT_EQ(desk.saves().size(), 1);

    // Leaves exactly 2,000 characters, which the server accepts. The entry keeps its id, so the
    // update replaces the refused row instead of adding one.
    entry.text.chop(1);
    cubit->update(entry);
    await(cubit->flush());
    EXPECT_FALSE(cubit->isDirty());
    EXPECT_FALSE(cubit->errorText().has_value());
}

TEST(OfferBuilderCubit, AnOfferDateThatIsNoRealDateIsNotSent)
{
    Desk desk;
    auto cubit = desk.open();
    cubit->setHeader(&OfferHeaderValues::client, desk.clientId);
    // A day that does not exist, another notation, no date, and a month of one digit. A lenient
    // parser could accept some of these, so the form is checked as well as the calendar.
    for (const QString &date : {u"2025-02-30"_s, u"1.3.2025"_s, u""_s, u"2025-3-01"_s}) {
        cubit->setHeader(&OfferHeaderValues::voucherDate, date);
        await(cubit->flush());
        EXPECT_TRUE(cubit->isDirty()) << date.toStdString();
        EXPECT_EQ(cubit->errorText(), u"Das Angebotsdatum ist kein gültiges Datum (JJJJ-MM-TT)."_s);
    }
    // The dates are refused before any request; the message comes from the cubit and not from the
    // server.
    EXPECT_TRUE(desk.saves().isEmpty());
    // 2024 is a leap year, so 29 February is a real date.
    cubit->setHeader(&OfferHeaderValues::voucherDate, u"2024-02-29"_s);
    await(cubit->flush());
    EXPECT_FALSE(cubit->isDirty());
    EXPECT_EQ(desk.saves().size(), 1);
}

TEST(OfferBuilderCubit, TheRecoveryCopyIsOfferedAfterARestartAndRestored)
{
    Desk desk;
    QString id;
    {
        auto before = desk.open();
        id = before->id();
        before->add(position(u"Absetzcontainer"_s));
        // Costings are kept by row id and not in the row itself. The restored row must therefore
        // come back with the same id, or its cost would no longer be found.
        before->costings().insert(before->document().rows.first().id, OfferCost{80, 25});
        before->setHeader(&OfferHeaderValues::client,
                          desk.clientId); // edit and close before the autosave fired
        await(before->closeWhenWritten());
    }
    // Closing writes the copy but does not send the waiting save.
    EXPECT_TRUE(desk.saves().isEmpty());

    auto after = desk.open();
    ASSERT_TRUE(after->pendingRecovery().has_value());
    EXPECT_TRUE(after->locked());
    // While a copy is on offer the builder is locked: the edit is dropped without an error and
    // does not count. Otherwise it could overwrite the copy before the user has decided.
    after->setHeader(&OfferHeaderValues::title, u"gesperrt"_s);
    EXPECT_EQ(after->header().title, u"Angebot"_s);
    EXPECT_EQ(after->editCounter(), 0);

    // Rises by one when the content is replaced as a whole, as by restoring here or by inserting a
    // whole template.
    const int generation = after->loadGeneration();
    await(after->restoreRecovery()); // never saved: the 404 is no failure
    EXPECT_FALSE(after->pendingRecovery().has_value());
    EXPECT_FALSE(after->errorText().has_value());
    EXPECT_FALSE(after->hasConflict());
    // The new holder gives up the id it was opened with, so the later save creates the offer the
    // edits belong to.
    EXPECT_EQ(after->id(), id);
    EXPECT_EQ(after->loadGeneration(), generation + 1);
    EXPECT_EQ(after->header().client, desk.clientId);
    ASSERT_EQ(after->document().rows.size(), 1);
    EXPECT_EQ(after->document().rows.first().text, u"Absetzcontainer"_s);
    EXPECT_EQ(after->costings().value(after->document().rows.first().id), (OfferCost{80, 25}));
    // the restored edits are saved as the new offer under its own id
    await(after->flush());
    EXPECT_FALSE(after->isDirty()) << after->errorText().value_or(QString()).toStdString();
    ASSERT_EQ(desk.saves().size(), 1);
    EXPECT_EQ(storedOffer(id).header.client, desk.clientId);

    // saved: the next opening offers nothing
    auto third = desk.open();
    // The copy still exists after the save but is marked as not dirty, and such a copy is not
    // offered.
    EXPECT_FALSE(third->pendingRecovery().has_value());
    EXPECT_FALSE(third->locked());
}

TEST(OfferBuilderCubit, ARecoveryCopyOfADraftChangedSinceIsAConflict)
{
    Desk desk;
    auto first = desk.savedDraft();
    const QString id = first->id();
    first->setHeader(&OfferHeaderValues::title, u"Lokal"_s); // a copy with revision 1, not yet saved
    await(first->closeWhenWritten());
    // someone else saves the same draft meanwhile (without touching this user's copy)
    InMemorySecureStore elsewhere;
    // Uses the same client but another store, so the first holder's copy stays untouched. It is
    // not in the Desk's list of opened holders and has to be closed by the test itself.
    auto colleague =
        std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(desk.client), elsewhere);
    await(colleague->initialize(id));
    colleague->setHeader(&OfferHeaderValues::title, u"Von nebenan"_s);
    await(colleague->flush());
    ASSERT_FALSE(colleague->isDirty());
    await(colleague->closeWhenWritten());

    auto later = desk.open();
    ASSERT_TRUE(later->pendingRecovery().has_value());
    const auto sent = desk.saves().size();
    // The copy is based on revision 1 while the server now has 2. The local edits are restored all
    // the same, but they cannot be sent.
    await(later->restoreRecovery());
    EXPECT_TRUE(later->hasConflict());
    EXPECT_TRUE(later->isDirty());
    await(later->flush());
    EXPECT_EQ(desk.saves().size(), sent);

    // leaving the local edits behind deletes the copy
    await(later->reloadServer());
    EXPECT_EQ(later->header().title, u"Von nebenan"_s);
    EXPECT_FALSE(desk.storedCopy().has_value());
}

TEST(OfferBuilderCubit, DiscardingTheRecoveryCopyDeletesItAndUnlocks)
{
    Desk desk;
    {
        auto before = desk.open();
        // No client is set, so this row exists in the copy only and discarding that copy is final.
        before->add(position());
        await(before->closeWhenWritten());
    }
    auto after = desk.open();
    ASSERT_TRUE(after->locked());
    await(after->discardRecovery());
    EXPECT_FALSE(after->locked());
    EXPECT_TRUE(after->document().rows.isEmpty());
    EXPECT_FALSE(desk.storedCopy().has_value());
    EXPECT_FALSE(desk.open()->pendingRecovery().has_value());
}

// A long offer (300 positions, about 70 KB of copy) built in one go: the last position is the edit.
TEST(OfferBuilderCubit, AProgramKilledOneSecondAfterAnEditOffersThatEditAtTheNextStart)
{
    Desk desk;
    // A unique text proves that the copy found later comes from this child and not from an earlier
    // run.
    const QString text = unique(u"Abrollcontainer 20 m³"_s);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child gets the server's address, the text of the last position and the number of rows.
    child.start(QStringLiteral(BRANTEL_RECOVERY_CHILD), {TestServer::shared().url(), text, u"300"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child works with the same user's session, passed as one line on its standard input. The
    // copy's key holds the user's id, so only then does the Desk find what the child wrote.
    child.write(desk.user.store->encoded().toUtf8() + '\n');
    child.closeWriteChannel();
    // Also ends when the child has stopped, so an early failure does not use up the whole 30
    // seconds.
    ASSERT_TRUE(waitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(child.readLine().trimmed(), "edited");
    // it kills itself one second after the edit
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 30000));
    // A killed process runs no orderly shutdown. The copy must have been written completely within
    // the second after the edit.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto after = desk.open();
    ASSERT_TRUE(after->pendingRecovery().has_value());
    const OfferDocument offered = OfferDocument::fromJson(after->pendingRecovery()->draft.document);
    ASSERT_EQ(offered.rows.size(), 300);
    EXPECT_EQ(offered.rows.last().text, text);
    EXPECT_EQ(offered.rows.last().quantity, 2);
    // The copy is in the keyring, which outlasts both processes, so it is deleted here.
    await(after->discardRecovery());
}

// A store whose every operation takes a while, as the keyring does for a long offer (each
// 2,000 bytes are an entry of their own). Equal delays keep the operations in call order.
class SlowStore : public InMemorySecureStore
{
public:
    // The parameters are taken by value because they are used only after the pause, when a
    // reference might no longer be valid. The base class records the write after the delay, so the
    // list shows finished writes.
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_await InMemorySecureStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_await InMemorySecureStore::remove(key);
    }
};

TEST(OfferBuilderCubit, ASlowStoreGetsTheNewestEditNextInsteadOfEveryEditInTurn)
{
    SlowStore store;
    Desk desk(u"dispatcher"_s, &store);
    auto cubit = desk.open();
    // The loop does not return to the event loop, so the first write cannot finish between the
    // edits. Edits 2 to 6 only ask for a newer copy, and one further write serves them all.
    for (int i = 1; i <= 6; ++i)
        cubit->add(position(u"Position %1"_s.arg(i)));
    await(cubit->flush()); // no client: nothing is sent, the copies are written
    const auto writes = store.writes();
    // Writing each edit would take 6 * 150 = 900 ms and leave the newest one unprotected for
    // longest; two writes take about 300 ms.
    ASSERT_EQ(writes.size(), 2) << "one copy while the first is written, then the newest";
    const OfferRecoveryCopy last = copyOf(*writes.last().value);
    EXPECT_TRUE(last.dirty);
    EXPECT_EQ(OfferDocument::fromJson(last.draft.document).rows.size(), 6);
}

TEST(OfferBuilderCubit, WithASlowStoreTheSavesCopyAndTheRemovalComeAfterTheEditsCopies)
{
    SlowStore store;
    Desk desk(u"dispatcher"_s, &store);
    auto cubit = desk.savedDraft();
    const QString key = cubit->cacheKey();
    cubit->add(position(u"Abfuhr"_s, 50));
    cubit->add(position(u"Anfahrt"_s, 30)); // wanted while the first copy is written
    await(cubit->flush());
    // Two unsaved copies and the save's own copy compete here. If an unsaved one were stored last,
    // the next start would offer edits that the server already has.
    const OfferRecoveryCopy copy = copyOf(store.entries().value(key));
    EXPECT_FALSE(copy.dirty) << "the save's copy is the last one";
    EXPECT_EQ(OfferDocument::fromJson(copy.draft.document).rows.size(), 3);

    cubit->setHeader(&OfferHeaderValues::title, u"Angebot Abbruch"_s); // saved by finalize itself
    await(cubit->finalize());
    ASSERT_TRUE(cubit->issued());
    EXPECT_FALSE(store.entries().contains(key));
    // A removal is recorded as a write without a value. It has to be the last entry, since a copy
    // written after it would bring an issued offer back as a draft to recover.
    EXPECT_EQ(store.writes().last(), (InMemorySecureStore::Write{key, std::nullopt}));
    EXPECT_FALSE(desk.open()->pendingRecovery().has_value());
}

TEST(OfferBuilderCubit, ARecoveryCopyThatCannotBeWrittenIsReported)
{
    InMemorySecureStore store;
    Desk desk(u"dispatcher"_s, &store);
    auto cubit = desk.open();
    store.failNextWrite();
    cubit->add(position());
    // The copy is written in the background and no call hands its failure to the test, so the test
    // waits for the text to appear.
    ASSERT_TRUE(waitFor([&] { return cubit->errorText().has_value(); }));
    // Only the beginning is compared, as the rest comes from the store.
    EXPECT_TRUE(cubit->errorText()->startsWith(u"Lokale Wiederherstellung nicht verfügbar: "_s))
        << cubit->errorText()->toStdString();
    // the next edit writes again
    cubit->add(position());
    await(cubit->flush());
    // Only the one write fails. The next edit stores the whole draft, so nothing of the first edit
    // is lost.
    EXPECT_EQ(store.entries().size(), 1);
}

TEST(OfferBuilderCubit, FinalisingIssuesTheSavedDraftAndDeletesTheCopy)
{
    Desk desk;
    auto cubit = desk.savedDraft();
    cubit->add(position(u"Abfuhr"_s, 50)); // saved by finalize itself
    ASSERT_TRUE(desk.storedCopy().has_value());
    await(cubit->finalize());
    EXPECT_TRUE(cubit->issued());
    EXPECT_TRUE(cubit->locked());
    EXPECT_FALSE(cubit->isFinalising());
    EXPECT_FALSE(cubit->record()->issuedNumber.isEmpty());
    EXPECT_FALSE(desk.storedCopy().has_value());
    // The finalize call must come last, after the save of the new row; in the other order the
    // offer would be issued without it.
    EXPECT_EQ(desk.routePaths().last(), "/api/brantel/offers/" + cubit->id().toUtf8() + "/finalize");
    EXPECT_TRUE(desk.routePaths().contains(savePath));
    // PDF files begin with these characters, so an error page or an empty body would not pass.
    EXPECT_TRUE(await(cubit->repository().issuedPdf(*cubit->record())).startsWith("%PDF"));
    EXPECT_TRUE(await(cubit->repository().preview(cubit->id())).startsWith("%PDF"));

    // an issued offer changes no more, and writes no copy
    const int edits = cubit->editCounter();
    // The document is kept as a value, so the comparison below covers rows, order and texts at
    // once.
    const OfferDocument before = cubit->document();
    cubit->add(position());
    cubit->remove(before.rows.first().id);
    cubit->reorder(0, 2);
    cubit->setHeader(&OfferHeaderValues::title, u"anders"_s);
    CatalogueArticle sand;
    sand.article.id = u"a1"_s;
    sand.article.name = u"Sand"_s;
    cubit->addArticle(sand);
    EXPECT_EQ(cubit->document(), before);
    EXPECT_EQ(cubit->editCounter(), edits);
    // Gives a write wrongly started by one of these calls the time to finish, so the check that no
    // copy exists means something.
    await(cubit->flush());
    EXPECT_FALSE(desk.storedCopy().has_value());
}

TEST(OfferBuilderCubit, FinalisingChecksTheDocumentBeforeAnyRequest)
{
    Desk desk;
    auto cubit = desk.savedDraft();
    // The second row has neither text nor price, so two faults are expected, one per line of the
    // message.
    OfferEntry unpriced = position(u""_s);
    unpriced.price.reset();
    cubit->add(unpriced);
    // Forgets the requests of the first save, so that the list below holds only what finalising
    // sends.
    desk.proxy.clear();
    EXPECT_EQ(failureOf(cubit->finalize()),
              u"Zeile 2: Text fehlt.\nPosition 2: Preis fehlt oder ist ungültig."_s);
    EXPECT_EQ(desk.routePaths(), QList<QByteArray>{savePath}); // saved first, then refused
    EXPECT_FALSE(cubit->isFinalising());
    EXPECT_FALSE(cubit->issued());
}

TEST(OfferBuilderCubit, AnUnfinishedIssueIsSettledBeforeFinalising)
{
    Desk desk;
    auto cubit = desk.savedDraft();
    const QByteArray recordPath = "/api/collections/offers/records/" + cubit->id().toUtf8();
    // Fetched beforehand as the basis of the altered answer, so that everything but the state in
    // it is real.
    const QJsonObject stored = TestServer::shared().getRecord(u"offers"_s, cubit->id());
    bool first = true;
    desk.proxy.answerInstead([&](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        // Only the first read of the record is altered. Later reads reach the server and show the
        // true state, so finalising can go on after the reconcile call.
        if (first && request.method == "GET" && request.path == recordPath) {
            first = false;
            QJsonObject unsettled = stored;
            unsettled.insert(u"finalization_state"_s, u"uncertain"_s);
            return RecordingProxy::Answer{200, QJsonDocument(unsettled).toJson(QJsonDocument::Compact)};
        }
        return std::nullopt;
    });
    desk.proxy.clear();
    await(cubit->finalize());
    const QByteArray base = "/api/brantel/offers/" + cubit->id().toUtf8();
    // No save is in the list because the draft has no unsaved edits. Reconcile has to come before
    // finalize, so that an issue with an unknown result is not simply started again.
    EXPECT_EQ(desk.routePaths(), (QList<QByteArray>{base + "/reconcile", base + "/finalize"}));
    EXPECT_TRUE(cubit->issued());
}

TEST(OfferBuilderCubit, OpeningRefusesOtherRolesAndOtherDocuments)
{
    {
        Desk desk(u"driver"_s);
        auto cubit = desk.open();
        EXPECT_EQ(cubit->errorText(), u"Angebote sind für Admin und Disposition verfügbar."_s);
        // The role is checked first, so nothing of the catalogue is loaded for a driver.
        EXPECT_FALSE(cubit->catalogue().loaded);
        EXPECT_FALSE(cubit->isLoading());
    }
    Desk desk;
    const auto invoice = TestServer::shared().createRecord(
        u"offers"_s,
        offerBody({.documentType = DocumentType::invoice, .client = desk.clientId, .title = u"Rechnung"_s}));
    auto cubit = desk.open(idOf(invoice));
    EXPECT_EQ(cubit->errorText(), u"Dieser Editor ist für Angebote vorgesehen."_s);
    // A refused document leaves the builder as a blank new offer and none of the invoice's values
    // in it. The catalogue is loaded here, because the role is allowed.
    EXPECT_EQ(cubit->header().title, u"Angebot"_s);
    EXPECT_FALSE(cubit->header().client.has_value());
    EXPECT_TRUE(cubit->catalogue().loaded);
}

TEST(OfferBuilderCubit, AnOlderOfferOpensWithOnePositionPerLine)
{
    Desk desk;
    // The record has plain line items and no builder rows, so the rows have to be made from them
    // when it is opened.
    const auto offer = TestServer::shared().createRecord(
        u"offers"_s,
        offerBody({.invoiceNinjaId = u"ninja-1"_s,
                   .client = desk.clientId,
                   .voucherDate = QDate(2024, 5, 6),
                   .lineItems = {LineItemModel{u"Container"_s, u""_s, 2, u"Stk"_s, 80, 19},
                                 LineItemModel{u"Transport"_s, u"Abholung"_s, 1, u"psch"_s, 45.5, 19}}}));
    auto cubit = desk.open(idOf(offer));
    // The text after the check is built only when the check fails, so the optional is read only
    // when it has a value.
    EXPECT_FALSE(cubit->errorText().has_value()) << cubit->errorText()->toStdString();
    ASSERT_EQ(cubit->document().rows.size(), 2);
    EXPECT_EQ(cubit->document().rows.at(0).text, u"Container"_s);
    // The second item has a description, which becomes the row's text in place of its name,
    // Transport.
    EXPECT_EQ(cubit->document().rows.at(1).text, u"Abholung"_s);
    EXPECT_EQ(cubit->header().voucherDate, u"2024-05-06"_s);
    EXPECT_EQ(cubit->header().client, desk.clientId);
    // handed to invoicing: read only
    EXPECT_TRUE(cubit->locked());
    // The edit is dropped without an error, as with an issued offer.
    cubit->add(position());
    EXPECT_EQ(cubit->document().rows.size(), 2);
}

TEST(OfferBuilderCubit, ACopyIsANewDraftThatKeepsRowsAndCostings)
{
    Desk desk;
    auto original = desk.savedDraft();
    const QString rowId = original->document().rows.first().id;
    original->costings().insert(rowId, OfferCost{60, 50});
    // Set so that there is an assignee for the copy to clear.
    original->setHeader(&OfferHeaderValues::assignedTo, desk.user.user.id);
    await(original->flush());
    ASSERT_FALSE(original->isDirty()) << original->errorText().value_or(QString()).toStdString();
    await(original->closeWhenWritten());

    desk.proxy.clear();
    QElapsedTimer clock;
    // Started before the opening, so the time measured includes loading. It can show only that the
    // save did not come too early.
    clock.start();
    auto copy = desk.open(original->id(), true);
    EXPECT_NE(copy->id(), original->id());
    EXPECT_EQ(copy->expectedRevision(), 0);
    EXPECT_FALSE(copy->record().has_value());
    EXPECT_EQ(copy->header().revisionOf, original->id());
    EXPECT_EQ(copy->header().reviewState, u"draft"_s);
    EXPECT_EQ(copy->header().assignedTo, QString());
    EXPECT_EQ(copy->header().voucherDate, QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    ASSERT_EQ(copy->document().rows.size(), 1);
    const QString newRow = copy->document().rows.first().id;
    EXPECT_NE(newRow, rowId);
    // The copied row has a new id and its cost has moved to it. Kept under the old id, the cost
    // would belong to no row of the copy.
    EXPECT_EQ(copy->costings(), (QMap<QString, OfferCost>{{newRow, OfferCost{60, 50}}}));

    // No edit is made here: a copy counts as unsaved from the start, and its own autosave sends
    // it.
    ASSERT_TRUE(waitFor([&] { return !desk.saves().isEmpty() && !copy->isSaving(); }));
    EXPECT_GE(clock.elapsed(), OfferBuilderCubit::autosaveDelayMs - 20);
    EXPECT_EQ(sentDraft(desk.saves().first()).id, copy->id());
    // Costs are read by a request of their own, which shows that the save stored them under the
    // new row id.
    EXPECT_EQ(await(copy->repository().getCosts(copy->id())).value(newRow).toObject(),
              (OfferCost{60, 50}.toJson()));

    // a copy of the copy refers to it, and starts from revision 0 again
    await(copy->saveAsCopy());
    EXPECT_EQ(copy->header().revisionOf, sentDraft(desk.saves().first()).id);
    EXPECT_EQ(copy->expectedRevision(), 0);
    EXPECT_TRUE(copy->isDirty());
}

TEST(OfferBuilderCubit, RowEditsBuildNewDocuments)
{
    Desk desk;
    auto cubit = desk.open();
    const OfferEntry a = position(u"A"_s);
    const OfferEntry b = position(u"B"_s);
    const OfferEntry c = position(u"C"_s);
    const auto texts = [&cubit] {
        QString joined;
        for (const auto &row : cubit->document().rows)
            joined += row.text;
        return joined;
    };
    for (const auto &entry : {a, b, c})
        cubit->add(entry);
    // The target is a gap counted before the row is taken out: moving 0 to 2 in ABC puts A in
    // front of C and gives BAC. 3 is the gap after the last row, and a source outside the list
    // changes nothing. Each move starts from the result of the one before.
    const struct {
        int from;
        int to;
        QString order;
    } moves[] = {{0, 2, u"BAC"_s}, {2, 0, u"CBA"_s}, {0, 3, u"BAC"_s}, {1, 1, u"BAC"_s}, {5, 0, u"BAC"_s}};
    for (const auto &move : moves) {
        cubit->reorder(move.from, move.to);
        EXPECT_EQ(texts(), move.order) << move.from << "->" << move.to;
    }
    cubit->costings().insert(a.id, OfferCost{1, 0});
    // Only the text is set in the changes, so the id and the other values stay. The id finds the
    // row in the middle, where the moves have put it.
    cubit->update(a.copyWith([] {
        OfferEntryChanges changes;
        changes.text = u"X"_s;
        return changes;
    }()));
    EXPECT_EQ(texts(), u"BXC"_s);
    cubit->remove(a.id);
    EXPECT_EQ(texts(), u"BC"_s);
    // Removing a row takes its cost along, so no cost without a row is left behind.
    EXPECT_FALSE(cubit->costings().contains(a.id));

    CatalogueArticle sand;
    sand.article.id = u"art1"_s;
    sand.article.name = u"Sand"_s;
    sand.article.unitName = u"t"_s;
    sand.article.unitPriceNet = 21.5;
    cubit->addArticle(sand);
    OfferBlockModel hint;
    hint.id = u"blk1"_s;
    hint.kind = offer_block_kind::text;
    hint.text = u"Hinweis"_s;
    // The price of 9 must not show up in the row, because the block says that it has none.
    hint.price = 9;
    hint.hasPrice = false;
    hint.taxRate = 7;
    cubit->addBlock(hint);
    // Rows are added at the end, so the article follows B and C at index 2 and the block comes at
    // index 3.
    const OfferEntry article = cubit->document().rows.at(2);
    EXPECT_EQ(article.text, u"Sand"_s);
    EXPECT_EQ(article.unit, u"t"_s);
    EXPECT_EQ(article.price, 21.5);
    EXPECT_EQ(article.taxRate, 0.0);
    // The source joins the collection name and the record id, so a row can be traced back to where
    // it came from.
    EXPECT_EQ(article.source, u"articles:art1"_s);
    const OfferEntry block = cubit->document().rows.at(3);
    EXPECT_EQ(block.kind, u"text"_s);
    EXPECT_FALSE(block.price.has_value());
    EXPECT_EQ(block.taxRate, 7.0);
    EXPECT_EQ(block.source, u"offer_blocks:blk1"_s);

    OfferTemplateModel wholeOffer;
    wholeOffer.id = u"tpl1"_s;
    wholeOffer.wholeOffer = true;
    wholeOffer.introduction = u"Sehr geehrte Damen und Herren"_s;
    wholeOffer.remark = u"Mit freundlichen Grüßen"_s;
    wholeOffer.document = OfferDocument{{position(u"T"_s)}}.toJson();
    // Set before the template is inserted: the template fills the empty introduction but must not
    // replace a remark the user has written.
    cubit->setHeader(&OfferHeaderValues::remark, u"eigene Schlussworte"_s);
    const int generation = cubit->loadGeneration();
    cubit->insertTemplate(wholeOffer);
    EXPECT_EQ(texts(), u"BCSandHinweisT"_s);
    EXPECT_EQ(cubit->header().introduction, u"Sehr geehrte Damen und Herren"_s);
    EXPECT_EQ(cubit->header().remark, u"eigene Schlussworte"_s);
    EXPECT_EQ(cubit->loadGeneration(), generation + 1);

    OfferTemplateModel newer = wholeOffer;
    // A document of a newer version cannot be read. The exception has to come before any row is
    // added, so the texts stay as they were.
    newer.document = QJsonObject{{u"version"_s, 2}};
    EXPECT_THROW(cubit->insertTemplate(newer), FormatError);
    EXPECT_EQ(texts(), u"BCSandHinweisT"_s);
}
