/*
 * Holds the wizard step for an offer's client, site, date and texts. A FormBinding ties each field
 * to a member of OfferDetailsValues, so complete and fillInput read the whole form as one value
 * instead of asking the fields. The page supplies the choices through setLists, checks complete,
 * and collects the result with fillInput.
 */
#include "features/offers/presentation/widgets/steps/offer_details_step.h"

#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OfferDetailsStep::OfferDetailsStep(QWidget *parent) : QWidget(parent)
{
    auto *column = offersteps::stepColumn(this);
    using V = OfferDetailsValues;
    // A new form starts with today's date; the other values keep their defaults.
    m_binding = FormBinding<V>({.voucherDate = QDate::currentDate()}, {.margin = 0, .spacing = 16});
    m_form = m_binding.form();
    column->addWidget(m_form);
    column->addStretch(1);
    // The three longer texts get no member pointer; their content reaches fillInput through
    // m_binding.read().
    m_binding.place({
        choiceField(&V::clientId, u"clientId"_s, {}, {.label = u"Kunde"_s}, choiceCodec<QString>())
            .check(requiredValidator())
            .into(&m_client),
        choiceField(&V::constructionSiteId, u"constructionSiteId"_s, {}, {.label = u"Baustelle"_s},
                    choiceCodec<std::optional<QString>>())
            .into(&m_site),
        dateField(&V::voucherDate, u"voucherDate"_s, {.label = u"Belegdatum"_s, .clearable = false})
            .check(requiredValidator())
            .into(&m_voucherDate),
        textField(&V::title, u"title"_s, {.label = u"Titel"_s}).into(&m_title),
        textField(&V::introduction, u"introduction"_s,
                  {.label = u"Einleitungstext"_s, .multiLine = true, .lines = 3}),
        textField(&V::remark, u"remark"_s, {.label = u"Schlusstext"_s, .multiLine = true, .lines = 3}),
        textField(&V::notes, u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 2}),
    });
}

// Replaces the items of both dropdowns. Only the site list starts with a "-" entry with an empty
// id, because a site is optional and a client is not.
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
    // Puts a site field without a value on the "-" entry, after the items that contain it are set.
    // A site already chosen is not overwritten here.
    if (m_site->value().isNull())
        m_site->setValue(QString());
}

bool OfferDetailsStep::complete() const
{
    const OfferDetailsValues values = m_binding.read();
    // Asks for the same two fields that carry requiredValidator above; a rule added there needs
    // its counterpart here.
    return !values.clientId.isEmpty() && values.voucherDate.isValid();
}

// Writes only this step's seven members and leaves the rest of the input as it was, so several
// steps can fill the same one. It does not test complete() itself.
void OfferDetailsStep::fillInput(OfferFormInput &input) const
{
    const OfferDetailsValues values = m_binding.read();
    input.clientId = values.clientId;
    input.constructionSiteId = values.constructionSiteId;
    input.introduction = values.introduction;
    input.notes = values.notes;
    input.remark = values.remark;
    input.title = values.title;
    input.voucherDate = values.voucherDate;
}
