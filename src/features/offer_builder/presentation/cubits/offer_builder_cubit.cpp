/*
 * Holds one offer while it is edited and keeps it in two places: on the server by delayed saves
 * and in the secure store as a recovery copy. An edit changes the document or the header and goes
 * through changed(), which marks it dirty, queues the recovery copy and restarts the save timer.
 * saveLoop sends the draft with the revision it was based on and takes over the one in the reply;
 * finalize needs a draft without unsaved edits or conflict. Coroutines hold the object through
 * shared_from_this(), so it must be owned by a shared_ptr.
 */
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"

#include "core/pocketbase/client_exception.h"
#include "core/pocketbase/filter.h"
#include "core/state/launch.h"
#include "core/storage/secure_store.h"
#include "features/shared/data/models/offer_model.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace
{

const QString saveFailed = u"Speichern fehlgeschlagen."_s;

QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

QString newRecordId()
{
    return newOfferRowId().left(15);
}

OfferHeaderValues defaultHeader()
{
    OfferHeaderValues header;
    header.title = u"Angebot"_s;
    header.voucherDate = today();
    header.reviewState = offer_review::draft;
    return header;
}

// The costing of the old row at each place goes to the new row at the same place.
QMap<QString, OfferCost> carriedCostings(const OfferDocument &before, const OfferDocument &after,
                                         const QMap<QString, OfferCost> &costings)
{
    // The ids differ, so only the place links the rows: a costing under the second old row's id is
    // filed under the second new row's id. Costings whose row is no longer in the old document are
    // dropped.
    QMap<QString, OfferCost> carried;
    for (qsizetype i = 0; i < before.rows.size() && i < after.rows.size(); ++i) {
        const auto found = costings.constFind(before.rows.at(i).id);
        if (found != costings.constEnd())
            carried.insert(after.rows.at(i).id, *found);
    }
    return carried;
}

const pb::ClientException *serverError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const pb::ClientException &error) {
        return &error; // the exception object lives as long as the pointer to it
    } catch (...) {
    }
    return nullptr;
}

} // namespace

OfferBuilderCubit::OfferBuilderCubit(std::shared_ptr<OfferBuilderRepository> repository, SecureStore &store)
    : Cubit<int>(0), m_repository(std::move(repository)), m_store(store), m_id(newRecordId()),
      m_header(defaultHeader())
{
    // changed() starts this timer again on each edit, so the save comes only after a pause in the
    // editing.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(autosaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { launch(save()); });
}

OfferBuilderCubit::~OfferBuilderCubit() = default;

bool OfferBuilderCubit::issued() const
{
    return m_record && m_record->issued();
}

// Edits are refused while this is true. A recovery copy waiting for a decision locks too, because
// the next edit would write over it in the store. A new offer has no record, so the last two tests
// do not lock it.
bool OfferBuilderCubit::locked() const
{
    return m_finalising || m_pendingRecovery.has_value() || issued() ||
           (m_record && m_record->closedForEdits());
}

// One entry per user, not per offer: a copy found at the start may belong to another offer than
// the one being opened.
QString OfferBuilderCubit::cacheKey() const
{
    return recoveryKeyPrefix + m_repository->signedInUserId();
}

OfferDraftValues OfferBuilderCubit::draft() const
{
    return {m_id, m_expectedRevision, m_header, documentJson(), offerCostsJson(m_costings)};
}

// Saves and recovery writes share this cache. The reference points into it, and the next call
// after an edit fills it again.
const QJsonObject &OfferBuilderCubit::documentJson() const
{
    // an unchanged document still shares its rows with the one the JSON was built from
    if (!m_documentJson || !(m_jsonOf == m_document)) {
        m_documentJson = m_document.toJson();
        m_jsonOf = m_document;
    }
    return *m_documentJson;
}

QJsonObject OfferBuilderCubit::payload() const
{
    return offerDraftBody(draft());
}

QString OfferBuilderCubit::message(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const pb::ClientException &error) {
        const QString text = error.serverMessage();
        return text.isEmpty() ? saveFailed : text;
    } catch (const SecureStoreException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return saveFailed;
}

void OfferBuilderCubit::notify()
{
    // The state is only a counter that tells listeners to read again. A coroutine may finish after
    // close(), and then no state is set.
    if (!isClosed())
        setState(state() + 1);
}

void OfferBuilderCubit::checkVoucherDate(const QString &date)
{
    static const QRegularExpression form(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    // The pattern checks the shape, QDate the calendar: 2025-02-30 passes the first and fails the
    // second.
    if (!form.match(date).hasMatch() || !QDate::fromString(date, u"yyyy-MM-dd"_s).isValid())
        throw FormatError(u"Das Angebotsdatum ist kein gültiges Datum (JJJJ-MM-TT)."_s);
}

void OfferBuilderCubit::loadRecord(const BuilderOfferModel &record)
{
    m_id = record.id;
    m_record = record;
    m_expectedRevision = record.editRevision;
    ++m_loadGeneration;
    if (!record.isQuotation)
        throw FormatError(u"Dieser Editor ist für Angebote vorgesehen."_s);
    m_header = record.header;
    if (record.document)
        m_document = OfferDocument::fromJson(*record.document);
    else
        m_document = OfferDocument::fromLegacy(record.legacyLines());
}

void OfferBuilderCubit::startCopy(const QString &revisionOf)
{
    const OfferDocument copy = m_document.instantiate();
    // Must come before m_document is replaced, as it needs the old row ids.
    m_costings = carriedCostings(m_document, copy, m_costings);
    m_document = copy;
    m_header.revisionOf = revisionOf;
    m_header.reviewState = offer_review::draft;
    m_header.assignedTo = QString();
    m_header.voucherDate = today();
    m_id = newRecordId();
    // Revision 0 goes with an id that has not been saved yet. Dropping the record below keeps the
    // source's issued or closed state from locking the copy.
    m_expectedRevision = 0;
    m_record.reset();
}

QCoro::Task<> OfferBuilderCubit::initialize(std::optional<QString> existingId, bool copy)
{
    const auto self = shared_from_this(); // the page may close while we wait
    try {
        const QString role = m_repository->signedInRole();
        if (role != u"admin"_s && role != u"dispatcher"_s)
            throw FormatError(u"Angebote sind für Admin und Disposition verfügbar."_s);
        auto catalogue = co_await m_repository->loadCatalogue();
        m_catalogue = std::move(catalogue);

        const auto stored = co_await m_store.read(cacheKey());
        m_pendingRecovery.reset();
        if (stored) {
            // an entry that is no JSON object is no copy, so that it cannot block every opening
            const OfferRecoveryCopy kept = OfferRecoveryCopy::fromText(*stored);
            // A copy that is not dirty holds nothing the server lacks: saveLoop wrote it after a
            // complete save.
            if (kept.dirty)
                m_pendingRecovery = kept;
        }

        if (existingId) {
            const auto record = co_await m_repository->get(*existingId);
            loadRecord(record);
            const auto costs = co_await m_repository->getCosts(*existingId);
            m_costings = offerCostsFromJson(costs);
            if (copy) {
                startCopy(record.id);
                m_dirty = true;
                // The waiting copy keeps the offer locked, so the changed() below would do nothing
                // and the new offer would not be saved.
                if (m_pendingRecovery)
                    throw FormatError(
                        u"Zuerst den lokalen Entwurf fortsetzen oder verwerfen, dann erneut kopieren."_s);
            }
        }
        m_loading = false;
        notify();
        if (existingId && copy)
            changed();
    } catch (...) {
        m_loading = false;
        m_errorText = message(std::current_exception());
        notify();
    }
}

void OfferBuilderCubit::changed()
{
    if (locked())
        return;
    m_dirty = true;
    // Lets saveLoop see whether an edit came in while its request was under way.
    ++m_editCounter;
    // an edit makes the last failure's text stale, a conflict's too; the conflict itself stays
    m_errorText.reset();
    notify();
    queueRecoveryWrite();
    m_saveTimer.start();
}

void OfferBuilderCubit::queueRecoveryWrite()
{
    // One copy is with the store at a time. Edits made meanwhile are taken by the next write,
    // which copies the state as it is then: a slow store (a long offer is many keyring entries)
    // never falls behind the edits, and the newest edit is stored soon after it is made.
    m_copyWanted = true;
    // A writer already at work picks the request up: writeRecoveries in its loop, storeCopyNow at
    // its end.
    if (!m_copyWriting)
        launch(writeRecoveries());
}

QString OfferBuilderCubit::copyText(bool dirty) const
{
    return OfferRecoveryCopy{draft(), dirty}.text();
}

QCoro::Task<> OfferBuilderCubit::writeRecoveries()
{
    const auto self = shared_from_this();
    // The second test is needed because storeCopyNow, woken by copyWritten, can take the next
    // turn.
    while (m_copyWanted && !m_copyWriting) {
        // Cleared before the text is taken, so an edit during the write asks again. Three edits
        // during one slow write lead to one more write, holding all three.
        m_copyWanted = false;
        m_copyWriting = true;
        try {
            co_await m_store.write(cacheKey(), copyText(true));
        } catch (...) {
            m_errorText = u"Lokale Wiederherstellung nicht verfügbar: "_s + message(std::current_exception());
            notify();
        }
        m_copyWriting = false;
        Q_EMIT copyWritten();
    }
}

// Waits for its turn, then writes or removes the entry. Unlike writeRecoveries it passes a failure
// to the caller, but only after the turn is given back; otherwise those waiting for copyWritten
// would hang.
QCoro::Task<> OfferBuilderCubit::storeCopyNow(CopyStep step)
{
    const auto self = shared_from_this();
    while (m_copyWriting)
        co_await qCoro(this, &OfferBuilderCubit::copyWritten);
    m_copyWanted = false; // what this step stores is newer than any copy still wanted
    m_copyWriting = true;
    std::exception_ptr failure;
    try {
        if (step == CopyStep::Remove) {
            co_await m_store.remove(cacheKey());
        } else {
            co_await m_store.write(cacheKey(), copyText(m_dirty));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_copyWriting = false;
    Q_EMIT copyWritten();
    // Edits made during this step only set the flag, since a write was running; their copy starts
    // here.
    if (m_copyWanted && !m_copyWriting)
        launch(writeRecoveries());
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> OfferBuilderCubit::recoveryWritesSettled()
{
    const auto self = shared_from_this();
    while (m_copyWriting || m_copyWanted)
        co_await qCoro(this, &OfferBuilderCubit::copyWritten);
}

QCoro::Task<> OfferBuilderCubit::runningSaveEnded()
{
    const auto self = shared_from_this();
    // Counted, not flagged: whoever waits for save 3 goes on when 3 has ended, even if save 4 has
    // begun by then.
    const int awaited = m_savesStarted;
    while (m_savesEnded < awaited)
        co_await qCoro(this, &OfferBuilderCubit::saveEnded);
}

QCoro::Task<> OfferBuilderCubit::save()
{
    const auto self = shared_from_this();
    // One save at a time. A second call starts none of its own; the running loop goes round again
    // for edits made before it ends, and the call returns after it.
    if (m_savesEnded < m_savesStarted) {
        co_await runningSaveEnded();
        co_return;
    }
    ++m_savesStarted;
    co_await saveLoop();
    ++m_savesEnded;
    Q_EMIT saveEnded();
}

QCoro::Task<> OfferBuilderCubit::saveLoop()
{
    const auto self = shared_from_this();
    if (!m_dirty || locked() || m_conflict || m_header.text(&OfferHeaderValues::client).isEmpty())
        co_return;
    m_saving = true;
    notify();
    try {
        while (m_dirty) {
            if (locked() || m_conflict)
                break;
            checkVoucherDate(m_header.text(&OfferHeaderValues::voucherDate));
            // With counter 7 when sent and 8 when the reply is there, the draft stays dirty and
            // goes out again, now with the revision from the reply.
            const int counter = m_editCounter;
            const QJsonObject body = payload(); // a value: edits made while it travels do not reach it
            const auto reply = co_await m_repository->save(body);
            m_expectedRevision = reply.editRevision;
            m_record = reply;
            if (m_editCounter == counter)
                m_dirty = false;
            // after the copy being written for earlier edits, in place of any still wanted
            co_await storeCopyNow(CopyStep::Write);
        }
        m_errorText.reset();
    } catch (...) {
        const auto failure = std::current_exception();
        m_errorText = message(failure);
        // 409 is HTTP's conflict status. The flag stops further saves until reloadServer,
        // saveAsCopy or restoreRecovery clears it; m_dirty stays set, so the edits still count as
        // unsaved.
        if (const auto *error = serverError(failure); error && error->statusCode() == 409)
            m_conflict = true;
    }
    m_saving = false;
    notify();
}

// Stops the timer as the save happens now, then waits for the store too, since a draft that cannot
// be sent is kept only there.
QCoro::Task<> OfferBuilderCubit::flush()
{
    const auto self = shared_from_this();
    m_saveTimer.stop();
    co_await save();
    co_await recoveryWritesSettled();
}

QCoro::Task<> OfferBuilderCubit::finalize()
{
    const auto self = shared_from_this();
    co_await save();
    if (m_dirty || m_conflict)
        throw OfferStateError(m_errorText.value_or(u"Entwurf zuerst vollständig speichern."_s));
    const QStringList errors = m_document.errors();
    if (!errors.isEmpty())
        throw FormatError(errors.join(u'\n'));

    // No wait lies between the checks above and this lock, so no edit can slip in: the document
    // checked is the one that was saved.
    m_finalising = true;
    notify();
    std::exception_ptr failure;
    try {
        const auto current = co_await m_repository->get(m_id);
        m_record = current;
        // Someone else may have saved since: with revision 5 on the server and 4 expected, nothing
        // is issued.
        if (current.editRevision != m_expectedRevision) {
            m_conflict = true;
            throw OfferStateError(u"Der Entwurf wurde zwischenzeitlich geändert. Bitte neu laden."_s);
        }
        if (current.unsettled()) {
            const auto settled = co_await m_repository->reconcile(m_id);
            m_record = settled;
        }
        const auto issuedRecord = co_await m_repository->finalize(m_id, m_expectedRevision);
        m_record = issuedRecord;
        co_await storeCopyNow(CopyStep::Remove);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A request can fail after the server has acted, for example when the reply is lost.
        // Reading again shows whether the offer was issued after all, and issued() then locks it.
        try {
            const auto reread = co_await m_repository->get(m_id);
            m_record = reread;
        } catch (...) {
            // the first failure is the one to report
        }
    }
    m_finalising = false;
    notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> OfferBuilderCubit::handoff(std::optional<QString> assignee, QString notes)
{
    const auto self = shared_from_this();
    m_header.assignedTo = assignee.value_or(QString());
    m_header.notes = notes;
    m_header.reviewState = offer_review::review;
    changed();
    co_await save();
}

void OfferBuilderCubit::setHeader(OfferHeaderField field, const QString &value)
{
    if (locked())
        return;
    m_header.*field = value;
    changed();
}

void OfferBuilderCubit::add(const OfferEntry &entry)
{
    if (locked())
        return;
    OfferDocument next = m_document;
    next.rows.append(entry);
    m_document = next;
    changed();
}

void OfferBuilderCubit::update(const OfferEntry &entry)
{
    if (locked())
        return;
    OfferDocument next = m_document;
    for (auto &row : next.rows)
        if (row.id == entry.id)
            row = entry;
    m_document = next;
    changed();
}

void OfferBuilderCubit::remove(const QString &rowId)
{
    if (locked())
        return;
    OfferDocument next = m_document;
    next.rows.removeIf([&rowId](const OfferEntry &row) { return row.id == rowId; });
    m_document = next;
    // Otherwise draft() would go on sending a costing for a row that is gone.
    m_costings.remove(rowId);
    changed();
}

void OfferBuilderCubit::reorder(int oldIndex, int newIndex)
{
    if (locked() || oldIndex < 0 || oldIndex >= m_document.rows.size())
        return;
    OfferDocument next = m_document;
    const OfferEntry moved = next.rows.takeAt(oldIndex);
    // newIndex is a gap counted with the row still in place. Moving the first of A B C D to 3
    // takes A out, lowers the target to 2 and gives B C A D; moving up needs no shift.
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    next.rows.insert(std::clamp<qsizetype>(target, 0, next.rows.size()), moved);
    m_document = next;
    changed();
}

void OfferBuilderCubit::addArticle(const CatalogueArticle &article)
{
    const ArticleModel &a = article.article;
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.text = a.description.value_or(a.name);
    entry.unit = a.unitName;
    entry.quantity = 1;
    entry.price = a.unitPriceNet;
    entry.taxRate = a.taxRate;
    entry.source = catalogueSource(article);
    add(entry);
}

void OfferBuilderCubit::addBlock(const OfferBlockModel &block)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.kind = block.kind;
    entry.text = block.text;
    entry.unit = block.unit;
    entry.quantity = 1;
    if (block.hasPrice)
        entry.price = block.price;
    entry.taxRate = block.taxRate;
    entry.source = catalogueSource(block);
    add(entry);
}

void OfferBuilderCubit::insertTemplate(const OfferTemplateModel &offerTemplate)
{
    if (locked())
        return;
    if (!offerTemplate.document)
        throw FormatError(u"Unbekannte Angebotsversion"_s);
    // Read in full before anything changes, so an unreadable template leaves the offer as it was.
    // Fresh ids keep rows apart when a template is inserted twice, because update and remove find
    // rows by id.
    const OfferDocument rows = OfferDocument::fromJson(*offerTemplate.document).instantiate();
    OfferDocument next = m_document;
    next.rows.append(rows.rows);
    m_document = next;
    if (offerTemplate.wholeOffer) {
        // what was written for this offer stays
        if (m_header.text(&OfferHeaderValues::introduction).isEmpty())
            m_header.introduction = offerTemplate.introduction;
        if (m_header.text(&OfferHeaderValues::remark).isEmpty())
            m_header.remark = offerTemplate.remark;
    }
    ++m_loadGeneration;
    changed();
}

QCoro::Task<> OfferBuilderCubit::reloadCatalogue()
{
    const auto self = shared_from_this();
    auto catalogue = co_await m_repository->loadCatalogue();
    m_catalogue = std::move(catalogue);
    notify();
}

QCoro::Task<> OfferBuilderCubit::saveAsCopy()
{
    const auto self = shared_from_this();
    m_saveTimer.stop();
    // The running save's reply would otherwise put the old record and its revision on the copy.
    if (m_savesEnded < m_savesStarted)
        co_await runningSaveEnded();
    startCopy(m_record ? m_record->id : m_header.text(&OfferHeaderValues::revisionOf));
    m_pendingRecovery.reset();
    ++m_loadGeneration;
    m_conflict = false;
    changed();
}

QCoro::Task<> OfferBuilderCubit::reloadServer()
{
    const auto self = shared_from_this();
    const auto record = co_await m_repository->get(m_id);
    loadRecord(record);
    const QString id = m_id;
    const auto costs = co_await m_repository->getCosts(id);
    m_costings = offerCostsFromJson(costs);
    m_dirty = false;
    m_conflict = false;
    m_errorText.reset();
    m_pendingRecovery.reset();
    // The local edits are given up, so their copy must go too, or it would be offered again at the
    // next opening.
    co_await storeCopyNow(CopyStep::Remove);
    notify();
}

QCoro::Task<> OfferBuilderCubit::restoreRecovery()
{
    const auto self = shared_from_this();
    if (!m_pendingRecovery)
        co_return;
    // read everything first: a copy that cannot be read changes nothing
    const OfferDraftValues copy = m_pendingRecovery->draft;
    const QString id = copy.id;
    if (!pb::isWellFormedId(id))
        throw FormatError(u"Die lokale Kopie ist nicht lesbar."_s);
    OfferDocument document = OfferDocument::fromJson(copy.document);
    QMap<QString, OfferCost> costings = offerCostsFromJson(copy.costings);

    m_id = id;
    m_expectedRevision = copy.expectedRevision;
    m_header = copy.header;
    m_document = document;
    m_costings = costings;
    m_pendingRecovery.reset();
    m_dirty = true;
    // The open record may be another offer's, whose issued or closed state would lock the restored
    // one.
    m_record.reset();
    ++m_loadGeneration;
    m_conflict = false;
    try {
        const auto stored = co_await m_repository->get(id);
        m_record = stored;
        // A copy made on revision 4 does not fit a server at 5, so it is shown but not saved over
        // the newer one.
        if (stored.editRevision != m_expectedRevision)
            m_conflict = true;
    } catch (const pb::ClientException &error) {
        if (error.statusCode() != 404)
            m_errorText = message(std::current_exception());
    }
    notify();
    if (!m_conflict && !locked())
        changed();
}

QCoro::Task<> OfferBuilderCubit::discardRecovery()
{
    const auto self = shared_from_this();
    m_pendingRecovery.reset();
    co_await storeCopyNow(CopyStep::Remove);
    notify();
}

void OfferBuilderCubit::close()
{
    m_saveTimer.stop();
    Cubit<int>::close();
}

// Sends nothing to the server: edits not saved yet stay in the recovery copy, whose write is
// waited for before closing.
QCoro::Task<> OfferBuilderCubit::closeWhenWritten()
{
    const auto self = shared_from_this();
    m_saveTimer.stop();
    co_await recoveryWritesSettled();
    close();
}
