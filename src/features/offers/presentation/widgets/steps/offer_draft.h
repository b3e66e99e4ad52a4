#pragma once
#include "core/constants/enums.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/shared/data/models/line_item_model.h"

#include <QList>
#include <QString>
#include <optional>

// One source added in the step "Quelle": what it was, its label, and how many
// lines it gave. Its lines carry its serial, so removing it takes exactly its
// lines wherever they went.
struct OfferAddedSource {
    int serial = 0;
    OfferSourceType type = OfferSourceType::manual;
    QString recordId;
    QString label;
    int lineCount = 0;
};

// What the user has put into the new document so far, across the wizard's
// steps; the steps show it and the page changes it.
struct OfferDraft {
    DocumentType documentType = DocumentType::quotation;
    QList<OfferAddedSource> sources;
    int nextSerial = 1;
    // The source whose records are listed for picking, if one is.
    std::optional<OfferSourceType> openType;
    QList<LineItemModel> lines;
    QList<int> lineSerials; // beside lines: the serial of the source that added
                            // each, 0 for none
    bool calculating = false;
    // The client of the first source that named one, set on the details step when
    // it is reached.
    std::optional<QString> pendingClient;

    // manual without sources, the one type they share, else combined.
    OfferSourceType effectiveSourceType() const;
    // The one record every source came from, if there is one.
    std::optional<OfferFormSource> singleSource() const;
    // The source's type names, once each, in the order added.
    QStringList sourceTypeNames() const;
    // The source's lines go to the end, tagged with its serial; the picker
    // closes.
    void addSource(OfferSourceType type, const QString &recordId, const QString &label,
                   const QList<LineItemModel> &generated, const QString &client);
    // The source and the lines that carry its serial, wherever they stand now.
    void removeSource(int position);
    // The editor's list; the tags stay as long as the list (a host that missed a
    // signal must not shift them).
    void setLines(const QList<LineItemModel> &edited);
};
