#include "features/offers/presentation/widgets/steps/offer_details_step.h"

#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

std::optional<QString> trimmedText(const TextFormField *field)
{
    const QString trimmed = field->text().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

OfferDetailsStep::OfferDetailsStep(QWidget *parent) : QWidget(parent)
{
    auto *column = offersteps::stepColumn(this);
    m_form = new Form;
    column->addWidget(m_form);
    column->addStretch(1);
    m_client = m_form->add(new DropdownFormField(u"clientId"_s, {}, {.label = u"Kunde"_s}));
    m_client->setValidators({requiredValidator()});
    m_site = m_form->add(new DropdownFormField(u"constructionSiteId"_s, {}, {.label = u"Baustelle"_s}));
    m_voucherDate =
        m_form->add(new DateFormField(u"voucherDate"_s, {.label = u"Belegdatum"_s, .clearable = false}));
    m_voucherDate->setValidators({requiredValidator()});
    m_voucherDate->setValue(QDate::currentDate());
    m_title = m_form->add(new TextFormField(u"title"_s, {.label = u"Titel"_s}));
    m_introduction = m_form->add(
        new TextFormField(u"introduction"_s, {.label = u"Einleitungstext"_s, .multiLine = true, .lines = 3}));
    m_remark = m_form->add(
        new TextFormField(u"remark"_s, {.label = u"Schlusstext"_s, .multiLine = true, .lines = 3}));
    m_notes =
        m_form->add(new TextFormField(u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 2}));
}

void OfferDetailsStep::setLists(const OfferFormLists &lists)
{
    QList<DropdownItem> clients;
    for (const auto &client : lists.clients)
        clients.append({client.id, client.displayName()});
    m_client->setItems(clients);
    QList<DropdownItem> sites{{QString(), u"-"_s}};
    for (const auto &site : lists.constructionSites)
        sites.append({site.id, site.nickname});
    m_site->setItems(sites);
    if (m_site->value().isNull())
        m_site->setValue(QString());
}

bool OfferDetailsStep::complete() const
{
    return !m_client->value().toString().isEmpty() && m_voucherDate->date().isValid();
}

void OfferDetailsStep::fillInput(OfferFormInput &input) const
{
    const QString site = m_site->value().toString();
    input.clientId = m_client->value().toString();
    input.constructionSiteId = site.isEmpty() ? std::nullopt : std::optional<QString>(site);
    input.introduction = trimmedText(m_introduction);
    input.notes = trimmedText(m_notes);
    input.remark = trimmedText(m_remark);
    input.title = trimmedText(m_title);
    input.voucherDate = m_voucherDate->date();
}
