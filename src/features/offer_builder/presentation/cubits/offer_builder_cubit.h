#pragma once
#include "core/state/cubit.h"
#include "features/offer_builder/data/models/offer_draft.h"
#include "features/offer_builder/data/offer_builder_repository.h"
#include "features/offer_builder/domain/offer_document.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

class SecureStore;

// An operation refused for the state the editor is in (unsaved edits, a draft changed elsewhere).
class OfferStateError : public std::runtime_error
{
public:
    explicit OfferStateError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The whole editing state of one offer in the builder. Its state is a counter raised at every
// notification; the page reads the fields. Saves 750 ms after the last edit through the save
// route, one request at a time and again while edits keep coming; keeps a recovery copy of
// unsaved edits in the secure store and offers it back at the next opening.
class OfferBuilderCubit : public Cubit<int>
{
    Q_OBJECT
public:
    static constexpr int autosaveDelayMs = 750;
    static inline const QString recoveryKeyPrefix = QStringLiteral("offer_builder_recovery_");

    // The store keeps the recovery copy; it outlives the holder (the session's store).
    OfferBuilderCubit(std::shared_ptr<OfferBuilderRepository> repository, SecureStore &store);
    ~OfferBuilderCubit() override;

    OfferBuilderRepository &repository() const { return *m_repository; }
    QString id() const { return m_id; }
    int expectedRevision() const { return m_expectedRevision; }
    const OfferHeaderValues &header() const { return m_header; }
    const OfferDocument &document() const { return m_document; }
    const QMap<QString, OfferCost> &costings() const { return m_costings; }
    // The entry dialog keeps a row's costing here itself.
    QMap<QString, OfferCost> &costings() { return m_costings; }
    const OfferCatalogue &catalogue() const { return m_catalogue; }
    const std::optional<BuilderOfferModel> &record() const { return m_record; }
    // A dirty copy found at the opening, until it is restored or discarded.
    const std::optional<OfferRecoveryCopy> &pendingRecovery() const { return m_pendingRecovery; }
    bool isLoading() const { return m_loading; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }
    bool hasConflict() const { return m_conflict; }
    bool isFinalising() const { return m_finalising; }
    int loadGeneration() const { return m_loadGeneration; }
    int editCounter() const { return m_editCounter; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    bool issued() const;
    bool locked() const;
    QString cacheKey() const;
    // What the next save sends.
    OfferDraftValues draft() const;
    // The save body of draft().
    QJsonObject payload() const;

    // Loads the catalogue, the pending recovery copy and, with an id, that offer (a new version
    // of it with copy). Never fails: a failure ends in the error text.
    QCoro::Task<> initialize(std::optional<QString> existingId = std::nullopt, bool copy = false);

    // The text a user sees for a failure: the server's message, else "Speichern fehlgeschlagen.".
    static QString message(const std::exception_ptr &failure);

    void notify();
    void changed();

    // Single-flight: a caller that comes while a save runs waits for that one. Never fails.
    QCoro::Task<> save();
    // Saves now and waits for the recovery copies written so far.
    QCoro::Task<> flush();
    QCoro::Task<> finalize();
    QCoro::Task<> handoff(std::optional<QString> assignee, QString notes);

    void setHeader(OfferHeaderField field, const QString &value);
    void add(const OfferEntry &entry);
    void update(const OfferEntry &entry);
    void remove(const QString &rowId);
    // newIndex counts places before the row is taken out.
    void reorder(int oldIndex, int newIndex);
    void addArticle(const CatalogueArticle &article);
    void addBlock(const OfferBlockModel &block);
    // Throws when the template's document cannot be read; nothing changes then.
    void insertTemplate(const OfferTemplateModel &offerTemplate);

    QCoro::Task<> reloadCatalogue();
    QCoro::Task<> saveAsCopy();
    QCoro::Task<> reloadServer();
    QCoro::Task<> restoreRecovery();
    QCoro::Task<> discardRecovery();

    // Stops the autosave; queued recovery writes still reach the store.
    void close() override;
    // Stops the autosave, waits for the recovery writes, then closes.
    QCoro::Task<> closeWhenWritten();

Q_SIGNALS:
    void saveEnded();
    // A write or removal of the recovery copy has ended.
    void copyWritten();

private:
    QCoro::Task<> saveLoop();
    enum class CopyStep { Write, Remove };
    // The recovery copy's text.
    QString copyText(bool dirty) const;
    QCoro::Task<> writeRecoveries();
    // Writes the copy as it is now (with the dirty flag as it is now) or removes it, once the copy
    // being written is stored. Throws the store's failure.
    QCoro::Task<> storeCopyNow(CopyStep step);
    QCoro::Task<> recoveryWritesSettled();
    QCoro::Task<> runningSaveEnded();
    void loadRecord(const BuilderOfferModel &record);
    void startCopy(const QString &revisionOf);
    void queueRecoveryWrite();
    static void checkVoucherDate(const QString &date);
    // The document as JSON, built once for each state of it.
    const QJsonObject &documentJson() const;

    std::shared_ptr<OfferBuilderRepository> m_repository;
    SecureStore &m_store;
    QString m_id;
    int m_expectedRevision = 0;
    OfferHeaderValues m_header;
    OfferDocument m_document;
    // The document the JSON below was built from: an edit's recovery copy, the save's body and the
    // copy after the save share one (a long offer takes a millisecond or two to turn into JSON).
    mutable OfferDocument m_jsonOf;
    mutable std::optional<QJsonObject> m_documentJson;
    QMap<QString, OfferCost> m_costings;
    OfferCatalogue m_catalogue;
    std::optional<BuilderOfferModel> m_record;
    std::optional<OfferRecoveryCopy> m_pendingRecovery;
    bool m_loading = true;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_conflict = false;
    bool m_finalising = false;
    int m_loadGeneration = 0;
    int m_editCounter = 0;
    std::optional<QString> m_errorText;
    QTimer m_saveTimer;
    int m_savesStarted = 0;
    int m_savesEnded = 0;
    bool m_copyWanted = false;
    bool m_copyWriting = false;
};
