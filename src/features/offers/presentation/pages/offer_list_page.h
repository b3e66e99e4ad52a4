#pragma once
#include "features/shared/data/models/offer_model.h"

#include <QWidget>
#include <memory>

class ExtendedFab;
class OfferListContent;
class OfferListCubit;
class Router;
class StatePanel;

// "Angebote" at /orders: every offer, order confirmation, invoice and delivery note, narrowed by
// document type, status, inbox and search. A card opens the builder or the detail page; admins
// and dispatchers start a new offer in the builder. The list reloads when an opened page closes.
class OfferListPage : public QWidget
{
    Q_OBJECT
public:
    OfferListPage(std::shared_ptr<OfferListCubit> cubit, Router &router, QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    OfferListContent *listContent() const { return m_content; }
    // None for a role that may not start an offer.
    ExtendedFab *fab() const { return m_fab; }

private:
    void render();
    void reload();
    void openNew();
    void open(const OfferModel &offer);

    std::shared_ptr<OfferListCubit> m_cubit;
    Router &m_router;
    StatePanel *m_panel;
    OfferListContent *m_content;
    ExtendedFab *m_fab = nullptr;
};
