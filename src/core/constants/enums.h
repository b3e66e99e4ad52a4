#pragma once
// The closed value sets that type the records. Each value has three faces: its name (the
// enumerator), its wire string (what a record key holds on the server) and its German label.
// The declaration order is part of the contract: choosers list values in it and a few writers
// select by position, so never reorder or insert in the middle.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

enum class VehicleType { abroller, absetzer, abkipper, ladegreifer, tieflader, sattelschlepper, mietpark };
enum class ConstructionSiteStatus { geplant, aktiv, pausiert, abgeschlossen };
enum class SiteType { baustelle, lieferadresse };
enum class ContainerCategory { skip, rolloff, kombi };
enum class ContainerStructureType { m3, md3, mk5, md5, m7, md7, m10, c6, c15, c33, kombi15 };
enum class ContainerOwnership { company, customer };
enum class WasteType { schutt, erde, gruenschnitt, sperrmuell };
enum class TourStatus { geplant, aktiv, abgeschlossen };
enum class TourStepAction { containerBringen, containerHolen };
enum class UserRole { admin, dispatcher, driver, worker };
enum class BookingStatus { pending, accepted, declined };
enum class ContainerTransportAction { anstellen, abholen, tauschen };
enum class EquipmentCategory { bagger, radlader, minibagger, walze, ruettelplatte, dumper, kran, sonstiges };
enum class EquipmentStatus { verfuegbar, imEinsatz, vermietet, inWartung };
enum class RentalStatus { pending, approved, rejected, active, completed };
enum class PaymentMethod { abschlag, aufRechnung, firmenlastschrift, basislastschrift, bar };
enum class Versandart { post, email, ePost };
enum class PriceGroup { gewerblich, privat };
enum class BillingCycle { woechentlich, zweiwoechentlich, monatlich, quartalsweise };
enum class DocumentType { quotation, orderConfirmation, invoice, deliveryNote };
enum class OfferSourceType {
    tours,
    equipmentRental,
    containerBooking,
    constructionSite,
    manual,
    combined,
    weighing
};
enum class OfferStatus { draft, open, accepted, rejected, invoiced, paid };
enum class ArticleCategory {
    erdarbeiten,
    abbruch,
    entwaesserung,
    kanalbau,
    transport,
    entsorgung,
    material,
    sonstiges
};
enum class WeighingStatus { weighedIn, completed, invoiced, cancelled };
enum class WeighingDirection { intake, sale };
enum class InventoryTransactionType { weighingIntake, weighingSale, manualAdd, manualSubtract };
enum class BulkGoodsDirection { intake, sale };
enum class BulkGoodsCustomerType { private_, business };

namespace enum_detail
{

// One table per enumeration, built once; position i describes the enumerator with value i.
template <class E> struct Table {
    QString typeName;
    QList<E> values;
    QStringList names;
    QStringList labels;
    QStringList wires;
    // Texts a reader turns into a value before it looks at the names, compared exactly in order.
    QList<std::pair<QString, E>> aliases;
    // What a reader gives for any other text; none for a set that is never read from a record.
    std::optional<E> fallback;
};

const Table<VehicleType> &table(VehicleType);
const Table<ConstructionSiteStatus> &table(ConstructionSiteStatus);
const Table<SiteType> &table(SiteType);
const Table<ContainerCategory> &table(ContainerCategory);
const Table<ContainerStructureType> &table(ContainerStructureType);
const Table<ContainerOwnership> &table(ContainerOwnership);
const Table<WasteType> &table(WasteType);
const Table<TourStatus> &table(TourStatus);
const Table<TourStepAction> &table(TourStepAction);
const Table<UserRole> &table(UserRole);
const Table<BookingStatus> &table(BookingStatus);
const Table<ContainerTransportAction> &table(ContainerTransportAction);
const Table<EquipmentCategory> &table(EquipmentCategory);
const Table<EquipmentStatus> &table(EquipmentStatus);
const Table<RentalStatus> &table(RentalStatus);
const Table<PaymentMethod> &table(PaymentMethod);
const Table<Versandart> &table(Versandart);
const Table<PriceGroup> &table(PriceGroup);
const Table<BillingCycle> &table(BillingCycle);
const Table<DocumentType> &table(DocumentType);
const Table<OfferSourceType> &table(OfferSourceType);
const Table<OfferStatus> &table(OfferStatus);
const Table<ArticleCategory> &table(ArticleCategory);
const Table<WeighingStatus> &table(WeighingStatus);
const Table<WeighingDirection> &table(WeighingDirection);
const Table<InventoryTransactionType> &table(InventoryTransactionType);
const Table<BulkGoodsDirection> &table(BulkGoodsDirection);
const Table<BulkGoodsCustomerType> &table(BulkGoodsCustomerType);

} // namespace enum_detail

template <class E>
concept RecordEnum = std::is_enum_v<E> && requires(E value)
{
    enum_detail::table(value);
};

// A set whose values are read from record keys (every one but ContainerCategory).
template <class E>
concept ReadableRecordEnum = RecordEnum<E> && !std::is_same_v<E, ContainerCategory>;

template <RecordEnum E> const QList<E> &enumValues()
{
    return enum_detail::table(E{}).values;
}

template <RecordEnum E> int enumIndex(E value)
{
    return static_cast<int>(value);
}

template <RecordEnum E> QString enumName(E value)
{
    return enum_detail::table(value).names.at(enumIndex(value));
}

template <RecordEnum E> QString displayName(E value)
{
    return enum_detail::table(value).labels.at(enumIndex(value));
}

// What a record writer puts into the record key.
template <RecordEnum E> QString wireString(E value)
{
    return enum_detail::table(value).wires.at(enumIndex(value));
}

// "VehicleType.abroller"
template <RecordEnum E> QString toString(E value)
{
    const auto &table = enum_detail::table(value);
    return table.typeName + u'.' + table.names.at(enumIndex(value));
}

// Never fails: an alias, then a value's exact name, else the set's default. So a reader takes
// both the wire string and the name, and a value read through an alias is written back with
// its own wire string.
template <ReadableRecordEnum E> E fromString(const QString &text)
{
    const auto &table = enum_detail::table(E{});
    for (const auto &[alias, value] : table.aliases) {
        if (alias == text)
            return value;
    }
    const auto position = table.names.indexOf(text);
    if (position >= 0)
        return table.values.at(position);
    return *table.fallback;
}

// Fields of a container type.
ContainerCategory containerCategory(ContainerStructureType type);
int containerVolume(ContainerStructureType type);
std::optional<QString> containerNote(ContainerStructureType type);
// A new list of the types of that category, in declaration order.
QList<ContainerStructureType> containerTypesByCategory(ContainerCategory category);
// "33 m³"
QString volumeDisplay(ContainerStructureType type);

// The source types a user may choose for a new offer (not combined, not weighing).
QList<OfferSourceType> selectableOfferSourceTypes();
