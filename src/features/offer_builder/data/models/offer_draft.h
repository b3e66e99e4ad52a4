#pragma once
// What the builder sends to the save route and keeps as its recovery copy: the offer's header,
// its document and the costings, under the offer's id and the revision the edits start from.
#include "features/shared/data/models/offer_review.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The header of an offer in the builder. A value that is absent is not sent, and the save route
// then keeps what the record has: a new draft sends only its title, date and review state until
// more is typed.
struct OfferHeaderValues {
    std::optional<QString> client{};
    std::optional<QString> constructionSite{};
    std::optional<QString> title{};
    std::optional<QString> introduction{};
    std::optional<QString> remark{};
    std::optional<QString> notes{};
    std::optional<QString> voucherDate{}; // "yyyy-MM-dd"
    std::optional<QString> assignedTo{};
    std::optional<QString> revisionOf{};
    std::optional<QString> reviewState{}; // "draft" or "review"

    // The value, or the empty text when it is absent.
    QString text(std::optional<QString> OfferHeaderValues::*field) const
    {
        return (this->*field).value_or(QString());
    }

    bool operator==(const OfferHeaderValues &) const = default;
};

// One value of the header, named by its member: `&OfferHeaderValues::title`.
using OfferHeaderField = std::optional<QString> OfferHeaderValues::*;

// The present values under their record keys.
QJsonObject offerHeaderBody(const OfferHeaderValues &values);

// One save of the builder. The document and the costings come in their own JSON forms (the
// builder's document of version 1, row id -> costing).
struct OfferDraftValues {
    QString id{};
    int expectedRevision = 0;
    OfferHeaderValues header{};
    QJsonObject document{};
    QJsonObject costings{};

    bool operator==(const OfferDraftValues &) const = default;
};

// The save route's body: id, expectedRevision, header, document, costings.
QJsonObject offerDraftBody(const OfferDraftValues &values);
// A body of offerDraftBody read back, leniently: a header value of another type reads as its
// text, a document or costings that is no object as empty.
OfferDraftValues readOfferDraft(const QJsonObject &body);

// The builder's copy of unsaved edits in the secure store, kept per user across restarts: the
// save body with a "dirty" flag, as compact JSON. Copies written by earlier runs must still read,
// so the text keeps this form.
struct OfferRecoveryCopy {
    OfferDraftValues draft{};
    // True while the edits were not saved yet: only such a copy is offered back.
    bool dirty = false;

    // Lenient like readOfferDraft; a text that is no JSON object reads as an empty copy that is
    // not dirty.
    static OfferRecoveryCopy fromText(const QString &text);
    QString text() const;

    bool operator==(const OfferRecoveryCopy &) const = default;
};
