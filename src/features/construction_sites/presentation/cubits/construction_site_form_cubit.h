#pragma once
#include "core/pocketbase/record_model.h"
#include "core/state/cubit.h"
#include "features/clients/data/models/client_model.h"
#include "features/construction_sites/data/models/construction_site_model.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ConstructionSiteRepository;

// The selection lists the form offers: clients sorted by name, users as plain records.
struct ConstructionSiteFormInitial {
    QList<ClientModel> clients;
    QList<pb::RecordModel> users;
    bool operator==(const ConstructionSiteFormInitial &) const = default;
};
struct ConstructionSiteFormLoading {
    bool operator==(const ConstructionSiteFormLoading &) const = default;
};
// The created site; none after an update.
struct ConstructionSiteFormSuccess {
    std::optional<ConstructionSiteModel> site;
    bool operator==(const ConstructionSiteFormSuccess &) const = default;
};
struct ConstructionSiteFormError {
    QString message;
    bool operator==(const ConstructionSiteFormError &) const = default;
};

using ConstructionSiteFormState = std::variant<ConstructionSiteFormInitial, ConstructionSiteFormLoading,
                                               ConstructionSiteFormSuccess, ConstructionSiteFormError>;

// The values of one save. Absent optionals send null (texts) or no key (dates, responsible user).
struct ConstructionSiteInput {
    QString nickname;
    QString clientId;
    QString street;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    QString status = QStringLiteral("geplant"); // wire string
    std::optional<QDate> plannedStart;
    std::optional<QDate> plannedEnd;
    // The stored site had the date and the user emptied it: sent as "" so the server drops it.
    bool plannedStartCleared = false;
    bool plannedEndCleared = false;
    std::optional<QString> responsibleUserId;
    std::optional<QString> houseNumber;
    std::optional<QString> country;
    std::optional<QString> bundesland;
    std::optional<QString> regierungsbezirk;
    std::optional<QString> kreis;
    std::optional<QString> siteType; // wire string
    std::optional<QString> notes;
};

// The record body of a save. A new site without a type is a "baustelle"; an update sends the type
// as given.
QJsonObject constructionSiteBody(const ConstructionSiteInput &input, bool creating);

// Creating and editing one site; also driven without its page by quick-entry sheets.
class ConstructionSiteFormCubit : public Cubit<ConstructionSiteFormState>
{
    Q_OBJECT
public:
    // The selection lists are read through the session's client that the repository holds.
    explicit ConstructionSiteFormCubit(std::shared_ptr<ConstructionSiteRepository> repository);

    // No loading state; a failed read moves to the error state.
    QCoro::Task<> loadData();
    // Success carries the created site.
    QCoro::Task<> createSite(ConstructionSiteInput input);
    QCoro::Task<> updateSite(QString id, ConstructionSiteInput input);

private:
    std::shared_ptr<ConstructionSiteRepository> m_repository;
};
