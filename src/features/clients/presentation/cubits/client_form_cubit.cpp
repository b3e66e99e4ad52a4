#include "features/clients/presentation/cubits/client_form_cubit.h"

#include "features/clients/data/repositories/client_repository.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace
{

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject clientFormBody(const ClientFormValues &v)
{
    QJsonObject body;
    body.insert(u"name"_s, v.name);
    body.insert(u"company_name"_s, orNull(v.companyName));
    body.insert(u"is_company"_s, v.isCompany);
    body.insert(u"street"_s, v.street);
    body.insert(u"house_number"_s, orNull(v.houseNumber));
    body.insert(u"postal_code"_s, v.postalCode);
    body.insert(u"city"_s, v.city);
    body.insert(u"ortsteil"_s, v.ortsteil);
    body.insert(u"latitude"_s, v.latitude);
    body.insert(u"longitude"_s, v.longitude);
    body.insert(u"phone"_s, orNull(v.phone));
    body.insert(u"email"_s, orNull(v.email));
    body.insert(u"fax"_s, orNull(v.fax));
    body.insert(u"website"_s, orNull(v.website));
    body.insert(u"country"_s, orNull(v.country));
    body.insert(u"bundesland"_s, orNull(v.bundesland));
    body.insert(u"regierungsbezirk"_s, orNull(v.regierungsbezirk));
    body.insert(u"kreis"_s, orNull(v.kreis));
    body.insert(u"versandart"_s, orNull(v.versandart));
    body.insert(u"price_group"_s, orNull(v.priceGroup));
    body.insert(u"payment_method"_s, orNull(v.paymentMethod));
    body.insert(u"billing_cycle"_s, orNull(v.billingCycle));
    body.insert(u"payment_term_days"_s, orNull(v.paymentTermDays));
    body.insert(u"remuneration_method"_s, orNull(v.remunerationMethod));
    body.insert(u"remuneration_term_days"_s, orNull(v.remunerationTermDays));
    body.insert(u"vat_id"_s, orNull(v.vatId));
    body.insert(u"tax_number"_s, orNull(v.taxNumber));
    body.insert(u"open_balance"_s, orNull(v.openBalance));
    body.insert(u"iban"_s, orNull(v.iban));
    body.insert(u"bic"_s, orNull(v.bic));
    body.insert(u"bank_name"_s, orNull(v.bankName));
    body.insert(u"account_holder"_s, orNull(v.accountHolder));
    body.insert(u"sepa_mandat"_s, v.sepaMandat);
    body.insert(u"sepa_mandat_reference"_s, orNull(v.sepaMandatReference));
    body.insert(u"sepa_mandat_date"_s, orNull(v.sepaMandatDate));
    body.insert(u"sepa_mandat_notes"_s, orNull(v.sepaMandatNotes));
    return body;
}

ClientFormCubit::ClientFormCubit(std::shared_ptr<ClientRepository> repository)
    : Cubit<ClientFormState>(ClientFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ClientFormCubit::createClient(ClientFormValues values)
{
    const auto self = shared_from_this(); // a quick sheet may close while we wait
    setState(ClientFormLoading{});
    try {
        auto client = co_await m_repository->create(clientFormBody(values));
        setState(ClientFormSuccess{std::move(client)});
    } catch (const std::exception &error) {
        setState(ClientFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> ClientFormCubit::updateClient(QString id, ClientFormValues values)
{
    const auto self = shared_from_this();
    setState(ClientFormLoading{});
    try {
        auto client = co_await m_repository->update(std::move(id), clientFormBody(values));
        setState(ClientFormSuccess{std::move(client)});
    } catch (const std::exception &error) {
        setState(ClientFormError{QString::fromUtf8(error.what())});
    }
}
