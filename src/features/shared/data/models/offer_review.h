#pragma once
#include <QString>

// The review states of an offer (its review_state), as the builder writes them and the offer
// list's inboxes read them.
namespace offer_review
{
inline const QString draft = QStringLiteral("draft");
inline const QString review = QStringLiteral("review");
} // namespace offer_review
