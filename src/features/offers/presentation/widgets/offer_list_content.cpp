/*
 * Shows the loaded offers as cards and narrows them by document type, status, inbox and search
 * text. The first two filters live in the OfferListCubit: a chip tap is passed to it, and
 * syncChips reads the result back. Inbox and search are held on this side and applied by
 * showFiltered, which computes indexes into m_loaded.offers. Those indexes link a shown row to its
 * offer, so they hold only for the list they were computed from.
 */
#include "features/offers/presentation/widgets/offer_list_content.h"

#include "core/widgets/card_content.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"
#include "features/offers/presentation/widgets/offer_card.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

struct InboxChip {
    QString label;
    OfferInbox inbox;
};
// Made at its first use, not as the program loads (which also takes it apart as it ends).
const auto &inboxChipTexts()
{
    // The order here is also the order of m_inboxChips; syncChips pairs the two by position.
    static const InboxChip chips[] = {
        {u"Alle"_s, OfferInbox::all},
        {u"Entwürfe"_s, OfferInbox::draft},
        {u"Büro-Eingang"_s, OfferInbox::review},
        {u"Mir zugewiesen"_s, OfferInbox::mine},
    };
    return chips;
}

// Room after the last card for the floating button.
constexpr int kFabClearance = 80;

FilterChip *makeChip(const QString &label, ChipLine *line)
{
    auto *chip = new FilterChip(label);
    chip->setAccessibleName(label);
    line->addChip(chip);
    return chip;
}

// "Alle" then one chip per value; a tap on the chosen value clears the filter.
template <class E>
QList<FilterChip *> filterChips(ChipLine *line, QWidget *owner, std::function<std::optional<E>()> current,
                                std::function<void(std::optional<E>)> choose, std::function<void()> sync)
{
    // "Alle" sits at position 0 and the value at position i of enumValues at i + 1, an offset
    // syncChips counts on.
    QList<FilterChip *> chips{makeChip(u"Alle"_s, line)};
    // Passing the owner as context ends the connection when the owner is destroyed, so the
    // captured functions are not called after that. The sync runs last because it reads the
    // filters back from the cubit.
    QObject::connect(chips.first(), &QPushButton::clicked, owner, [choose, sync] {
        choose(std::nullopt);
        sync();
    });
    for (const E value : enumValues<E>()) {
        FilterChip *chip = makeChip(displayName(value), line);
        QObject::connect(chip, &QPushButton::clicked, owner, [value, current, choose, sync] {
            // The current filter is asked for at the moment of the tap, not when the chip is made.
            // With draft chosen, a tap on draft passes nullopt and a tap on open passes open; an
            // unset filter equals no value, so any tap then sets one.
            choose(current() == value ? std::nullopt : std::optional<E>(value));
            sync();
        });
        chips.append(chip);
    }
    return chips;
}

} // namespace

OfferListContent::OfferListContent(std::shared_ptr<OfferListCubit> cubit, QString userId, QWidget *parent)
    : FilteredCardList({u"Aufträge suchen..."_s, u"Angebote"_s, u"description"_s,
                        u"Keine Angebote vorhanden"_s, false, kFabClearance},
                       parent),
      m_cubit(std::move(cubit)), m_userId(std::move(userId))
{

    auto *typeLine = new ChipLine;
    typeLine->setAccessibleName(u"Dokumenttyp"_s);
    m_typeChips = filterChips<DocumentType>(
        typeLine, this,
        [this] {
            // get_if gives null while the cubit is in another state than loaded, which counts as
            // no filter.
            const auto *loaded = std::get_if<OfferListLoaded>(&m_cubit->state());
            return loaded ? loaded->documentTypeFilter : std::nullopt;
        },
        [this](std::optional<DocumentType> type) { m_cubit->filterByDocumentType(type); },
        [this] { syncChips(); });
    addToTop(typeLine);

    auto *statusLine = new ChipLine;
    statusLine->setAccessibleName(u"Status"_s);
    m_statusChips = filterChips<OfferStatus>(
        statusLine, this,
        [this] {
            const auto *loaded = std::get_if<OfferListLoaded>(&m_cubit->state());
            return loaded ? loaded->statusFilter : std::nullopt;
        },
        [this](std::optional<OfferStatus> status) { m_cubit->filterByStatus(status); },
        [this] { syncChips(); });
    addToTop(statusLine);

    auto *inboxLine = new ChipLine;
    inboxLine->setAccessibleName(u"Eingang"_s);
    for (const InboxChip &entry : inboxChipTexts()) {
        FilterChip *chip = makeChip(entry.label, inboxLine);
        const OfferInbox inbox = entry.inbox;
        connect(chip, &QPushButton::clicked, this, [this, inbox] {
            // Compared before m_inbox is overwritten; afterwards the two would always be equal and
            // the list would never be refreshed.
            const bool changed = m_inbox != inbox;
            m_inbox = inbox;
            syncChips(); // a tap on the chosen chip leaves it chosen
            if (changed)
                showFiltered();
        });
        m_inboxChips.append(chip);
    }
    addToTop(inboxLine);

    connect(this, &FilteredCardList::queryChanged, this, &OfferListContent::showFiltered);
    connect(this, &FilteredCardList::tapped, this, [this](int row) {
        // The row counts shown cards, not offers. With shownPlaces() at 4, 7, 9, row 1 opens offer
        // 7. A row outside the shown range is ignored.
        if (row >= 0 && row < shownPlaces().size())
            Q_EMIT offerTapped(m_loaded.offers.at(shownPlaces().at(row)));
    });
    // Runs after all three chip lists are filled, so the chips start out matching the cubit's
    // filters and the inbox "Alle".
    syncChips();
    showFiltered();
}

void OfferListContent::setLoaded(const OfferListLoaded &loaded)
{
    // Stored first, because the card builder below and showFiltered both read m_loaded and not the
    // argument.
    m_loaded = loaded;
    // a filter change hands the same list again: the cards made for it and its search still hold
    if (!setRecords(m_loaded.offers, [this](qsizetype i) { return offerCard(m_loaded.offers.at(i)); }))
        m_search = offerSearch(m_loaded.offers);
    syncChips();
    showFiltered();
}

// The type and status filters belong to the cubit and are not written here; syncChips shows
// whatever they are at this point.
void OfferListContent::reset()
{
    clearSearch();
    m_inbox = OfferInbox::all;
    syncChips();
}

// The single place that sets the checked state of the chips, always from the cubit and m_inbox. It
// can be called at any time and repeatedly, as it changes neither filter nor list.
void OfferListContent::syncChips()
{
    const auto *loaded = std::get_if<OfferListLoaded>(&m_cubit->state());
    // filled step by step: g++ 12 at -O3 takes the conditional form for an unset read
    std::optional<DocumentType> type;
    std::optional<OfferStatus> status;
    if (loaded) {
        type = loaded->documentTypeFilter;
        status = loaded->statusFilter;
    }
    const auto &types = enumValues<DocumentType>();
    // Position 0 is "Alle" and is checked when no filter is set. Chip 2 stands for types.at(1),
    // hence the i - 1.
    for (qsizetype i = 0; i < m_typeChips.size(); ++i)
        m_typeChips.at(i)->setChecked(i == 0 ? !type : type == types.at(i - 1));
    const auto &statuses = enumValues<OfferStatus>();
    for (qsizetype i = 0; i < m_statusChips.size(); ++i)
        m_statusChips.at(i)->setChecked(i == 0 ? !status : status == statuses.at(i - 1));
    for (qsizetype i = 0; i < m_inboxChips.size(); ++i)
        m_inboxChips.at(i)->setChecked(inboxChipTexts()[i].inbox == m_inbox);
}

void OfferListContent::showFiltered()
{
    // The result holds positions in m_loaded.offers. m_search must have been made from that same
    // list, which setLoaded sees to.
    QList<qsizetype> shown = shownOfferIndexes(m_loaded, m_search, query(), m_inbox, m_userId);
    QList<QVariant> ids;
    ids.reserve(shown.size());
    for (const qsizetype index : std::as_const(shown))
        ids.append(m_loaded.offers.at(index).id);
    // Both lists run in step: the id at a position belongs to the offer index at the same
    // position. The ids are collected before the indexes are moved away.
    showPlaces(std::move(shown), std::move(ids));
}

// Returns copies in the order shown, so the result stays usable after the next setLoaded.
QList<OfferModel> OfferListContent::shownOffers() const
{
    QList<OfferModel> shown;
    shown.reserve(shownPlaces().size());
    for (const qsizetype index : shownPlaces())
        shown.append(m_loaded.offers.at(index));
    return shown;
}
