/*
 * Maps the state of the offer list cubit onto the faces of a panel: loading, error, content or
 * blank. Load requests go to the cubit, its change signal calls render(), and render() reads the
 * state afresh instead of receiving it. Opening an offer or starting a new one pushes another page
 * and asks for a reload on return.
 */
#include "features/offers/presentation/pages/offer_list_page.h"

#include "core/state/launch.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/offers/presentation/cubits/offer_list_cubit.h"
#include "features/offers/presentation/widgets/offer_card.h"
#include "features/offers/presentation/widgets/offer_list_content.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

OfferListPage::OfferListPage(std::shared_ptr<OfferListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    // the server refuses the others anyway; the button only hides what they may not use
    const QString role = m_cubit->signedInRole();
    const bool mayAdd = role == u"admin"_s || role == u"dispatcher"_s;
    auto *frame = new ListPageFrame(
        this, {.title = u"Angebote"_s, .addLabel = mayAdd ? u"Neues Angebot"_s : QString()},
        [this] { reload(); }, [this] { openNew(); });
    m_content = new OfferListContent(m_cubit, m_cubit->signedInUserId());
    m_panel = frame->setFacedList({}, m_content, ListPageFrame::Width::Narrow);
    m_fab = frame->addButton();
    connect(m_content, &OfferListContent::offerTapped, this, &OfferListPage::open);

    // The cubit is shared and may outlive the page; naming the page as receiver ends the
    // connection with it.
    connect(m_cubit.get(), &CubitBase::changed, this, &OfferListPage::render);
    // The signal reports later changes only, so the state the cubit already has is drawn here.
    render();
}

void OfferListPage::reload()
{
    launch(m_cubit->loadOffers());
}

void OfferListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<OfferListLoading>(state)) {
        m_content->reset(); // a fresh list starts with an empty search and every inbox
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<OfferListError>(&state)) {
        m_panel->showError(error->message);
    } else if (const auto *loaded = std::get_if<OfferListLoaded>(&state)) {
        // The content is filled before the panel turns to it, so outdated rows do not flash up.
        m_content->setLoaded(*loaded);
        m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString()); // nothing before the first load starts
    }
}

void OfferListPage::openNew()
{
    // The callback holds its own share of the cubit instead of the page pointer, so it stays valid
    // even if the page is gone when it runs.
    pushThenReload(m_router, this, paths::orderBuilder(), {}, ReloadAfter::AnyReturn,
                   [cubit = m_cubit] { launch(cubit->loadOffers()); });
}

void OfferListPage::open(const OfferModel &offer)
{
    pushThenReload(m_router, this, offerLocation(offer), offer, ReloadAfter::AnyReturn,
                   [cubit = m_cubit] { launch(cubit->loadOffers()); });
}
