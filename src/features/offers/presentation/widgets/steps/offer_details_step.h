#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"

#include <QWidget>
#include <optional>

// What the details step collects: texts trimmed, blanks as none.
struct OfferDetailsValues {
    QString clientId{};
    std::optional<QString> constructionSiteId{};
    QDate voucherDate{};
    std::optional<QString> title{};
    std::optional<QString> introduction{};
    std::optional<QString> remark{};
    std::optional<QString> notes{};
};

// The step "Details": client (required), construction site, voucher date
// (required, today at first), title and the three texts.
class OfferDetailsStep : public QWidget
{
    Q_OBJECT
public:
    explicit OfferDetailsStep(QWidget *parent = nullptr);

    Form *form() const { return m_form; }
    DropdownFormField *clientField() const { return m_client; }
    DropdownFormField *siteField() const { return m_site; }
    DateFormField *voucherDateField() const { return m_voucherDate; }
    TextFormField *titleField() const { return m_title; }

    // The clients and sites to choose from; the site may stay "-".
    void setLists(const OfferFormLists &lists);
    // Whether client and date are given (the form then saves).
    bool complete() const;
    // The input with these fields filled in, texts trimmed, blanks as none.
    void fillInput(OfferFormInput &input) const;

private:
    FormBinding<OfferDetailsValues> m_binding;
    Form *m_form;
    DropdownFormField *m_client;
    DropdownFormField *m_site;
    DateFormField *m_voucherDate;
    TextFormField *m_title;
};
