#pragma once
#include "core/state/cubit.h"
#include "features/clients/data/models/client_model.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ClientRepository;

// The values of one save, as the caller passes them: nothing is trimmed or converted here.
// The first eleven are what every caller gives (the quick sheet of the booking form gives only
// these); everything else is absent unless set. Enumerations come as their wire strings, the
// mandate date as an ISO-8601 text.
struct ClientFormValues {
    QString name;
    std::optional<QString> companyName;
    bool isCompany = false;
    QString street;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> phone;
    std::optional<QString> email;

    std::optional<QString> houseNumber{};
    std::optional<QString> fax{};
    std::optional<QString> website{};
    std::optional<QString> country{};
    std::optional<QString> bundesland{};
    std::optional<QString> regierungsbezirk{};
    std::optional<QString> kreis{};
    std::optional<QString> versandart{};
    std::optional<QString> priceGroup{};
    std::optional<QString> paymentMethod{};
    std::optional<QString> billingCycle{};
    std::optional<int> paymentTermDays{};
    std::optional<QString> remunerationMethod{};
    std::optional<int> remunerationTermDays{};
    std::optional<QString> vatId{};
    std::optional<QString> taxNumber{};
    std::optional<double> openBalance{};
    std::optional<QString> iban{};
    std::optional<QString> bic{};
    std::optional<QString> bankName{};
    std::optional<QString> accountHolder{};
    bool sepaMandat = false;
    std::optional<QString> sepaMandatReference{};
    std::optional<QString> sepaMandatDate{};
    std::optional<QString> sepaMandatNotes{};
};

// The body of a create or an update: always the same 36 keys, null for an absent value. The keys
// that only other programs write (Lexware, invoicing, counters) are left out, so an update keeps them.
QJsonObject clientFormBody(const ClientFormValues &values);

struct ClientFormInitial {
    bool operator==(const ClientFormInitial &) const = default;
};
struct ClientFormLoading {
    bool operator==(const ClientFormLoading &) const = default;
};
struct ClientFormSuccess {
    ClientModel client; // as the server stored it
    bool operator==(const ClientFormSuccess &) const = default;
};
struct ClientFormError {
    QString message;
    bool operator==(const ClientFormError &) const = default;
};

using ClientFormState = std::variant<ClientFormInitial, ClientFormLoading, ClientFormSuccess, ClientFormError>;

// Saving one client, from the client form or a quick sheet. Never throws.
class ClientFormCubit : public Cubit<ClientFormState>
{
    Q_OBJECT
public:
    using CreateArgs = ClientFormValues;

    explicit ClientFormCubit(std::shared_ptr<ClientRepository> repository);

    QCoro::Task<> createClient(ClientFormValues values);
    QCoro::Task<> updateClient(QString id, ClientFormValues values);

private:
    std::shared_ptr<ClientRepository> m_repository;
};
