#pragma once
#include "core/pocketbase/record_model.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// Where an imported block came from.
struct OfferBlockSource {
    QString file;
    QString sheet;

    bool operator==(const OfferBlockSource &) const = default;
};

// The kinds of blocks: a priced position or a free text.
namespace offer_block_kind
{
inline const QString position = QStringLiteral("position");
inline const QString text = QStringLiteral("text");
} // namespace offer_block_kind

// One text block of the builder's catalogue: one record of offer_blocks. Imported blocks wait
// unreviewed until staff correct and release them. Read leniently.
struct OfferBlockModel {
    QString id{};
    QString kind{};
    QString text{};
    QString description{}; // searched, never shown
    QString category{};
    QString unit{};
    bool hasPrice = false;
    double price = 0;
    double taxRate = 0;
    bool reviewed = false;
    bool active = false;
    QString reviewNotes{};
    std::optional<OfferBlockSource> importSource{}; // none unless it was imported
    double sortOrder = 0;                           // the row of the import's sheet

    static OfferBlockModel fromRecord(const pb::RecordModel &record);
    // Every key but id, as an import writes a block.
    QJsonObject toJson() const;

    bool operator==(const OfferBlockModel &) const = default;
};

// What a release writes, as the block dialog read it; the numbers none when unreadable.
struct OfferBlockValues {
    QString kind = offer_block_kind::position;
    QString text{};
    QString category{};
    QString unit{};
    std::optional<double> price{};
    std::optional<double> taxRate{};
};

// The body of "Geprüft und freigeben": texts trimmed, an unreadable price 0 and a tax rate 19; the
// block counts as priced when it is a text or its price was read; reviewed, active and its
// review notes emptied.
QJsonObject offerBlockReleaseBody(const OfferBlockValues &values);
// The body that takes a block out of the catalogue and changes nothing else.
QJsonObject offerBlockDeactivationBody();
