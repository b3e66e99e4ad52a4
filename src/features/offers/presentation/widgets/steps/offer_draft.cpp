/*
 * Keeps the draft's lines and the sources they came from in step. An added source gets a fresh
 * serial, and lineSerials holds that serial at the same index as each of its lines. Removal
 * filters by this tag, not by position, so any change to lines has to change lineSerials
 * alongside.
 */
#include "features/offers/presentation/widgets/steps/offer_draft.h"

// Counts distinct types, not sources: two tours give tours, a tour and a rental give combined.
OfferSourceType OfferDraft::effectiveSourceType() const
{
    QList<OfferSourceType> types;
    for (const auto &source : sources)
        if (!types.contains(source.type))
            types.append(source.type);
    if (types.isEmpty())
        return OfferSourceType::manual;
    return types.size() == 1 ? types.first() : OfferSourceType::combined;
}

std::optional<OfferFormSource> OfferDraft::singleSource() const
{
    if (sources.isEmpty())
        return std::nullopt;
    const OfferAddedSource &first = sources.first();
    // Both type and id must match, so one record added twice still counts as a single source.
    for (const auto &source : sources)
        if (source.type != first.type || source.recordId != first.recordId)
            return std::nullopt;
    return OfferFormSource{first.type, first.recordId};
}

QStringList OfferDraft::sourceTypeNames() const
{
    QStringList names;
    for (const auto &source : sources)
        if (!names.contains(displayName(source.type)))
            names.append(displayName(source.type));
    return names;
}

void OfferDraft::addSource(OfferSourceType type, const QString &recordId, const QString &label,
                           const QList<LineItemModel> &generated, const QString &client)
{
    const int serial = nextSerial++;
    lines.append(generated);
    for (qsizetype i = 0; i < generated.size(); ++i)
        lineSerials.append(serial);
    sources.append(OfferAddedSource{serial, type, recordId, label, int(generated.size())});
    openType.reset();
    if (!pendingClient && !client.isEmpty())
        pendingClient = client;
}

void OfferDraft::removeSource(int position)
{
    if (position < 0 || position >= sources.size())
        return;
    const int serial = sources.at(position).serial;
    QList<LineItemModel> kept;
    QList<int> keptSerials;
    // A line without a tag reads as 0, which matches no added source because serials start at 1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lineSerials.value(i) != serial) {
            kept.append(lines.at(i));
            keptSerials.append(lineSerials.value(i));
        }
    lines = kept;
    lineSerials = keptSerials;
    sources.removeAt(position);
}

void OfferDraft::setLines(const QList<LineItemModel> &edited)
{
    lines = edited;
    // Lines beyond the tags count as entered by hand: 3 tags and 5 lines add two zeros.
    while (lineSerials.size() < lines.size())
        lineSerials.append(0);
    while (lineSerials.size() > lines.size())
        lineSerials.removeLast();
}
