/*
 * Builds one lookup table per record enumeration and answers questions about container types from
 * a second list of fixed facts. The templates in the header pick a table by the enumerator's type
 * and read it by the enumerator's number, so the row order here has to match the declaration order
 * there. A table is built by makeTable on the first request and then handed out by constant
 * reference. Text read from a record goes through the aliases, then the names, then the fallback
 * of the same table, while writing takes the wire list at the value's position. The container
 * functions at the end index their own list with the same numbers, so a new container type needs a
 * row in both places.
 */
#include "core/constants/enums.h"

#include <QtGlobal>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace enum_detail
{
namespace
{

// One row as written in the tables below. makeTable spreads its fields over parallel lists, so the
// row is only needed while the table is being built. The defaulted last field lets a row stop
// after the label when its wire string is the name.
template <class E> struct Entry {
    E value;
    QString name;
    QString label;
    QString wire = {}; // empty: the wire string is the name
};

// A wire string that differs from the name is also what the reader accepts for that value.
template <class E>
Table<E> makeTable(const QString &typeName, std::optional<E> fallback,
                   std::initializer_list<Entry<E>> entries,
                   std::initializer_list<std::pair<QString, E>> extraAliases = {})
{
    // The lists in the table grow together, one element per row, so index i in values, names,
    // labels and wires describes the same enumerator. The alias list is the exception: it is
    // searched by text and has no relation to positions.
    Table<E> table;
    table.typeName = typeName;
    table.fallback = fallback;
    // The number the next row's enumerator must have. The enumerations give no explicit numbers,
    // so they count from 0: in EquipmentStatus the second row, imEinsatz, has value 1 and meets
    // position 1. A swapped or skipped row ends the program when that table is first requested,
    // not at compile time. The loop sees only the rows that are there, so an enumerator appended
    // in the header needs its row appended here too.
    int position = 0;
    for (const auto &entry : entries) {
        // The tables are indexed by the enumerator's value.
        if (static_cast<int>(entry.value) != position)
            qFatal("%s: entry %d is out of declaration order", qPrintable(typeName), position);
        table.values.append(entry.value);
        table.names.append(entry.name);
        table.labels.append(entry.label);
        // This list always gets an element, even without a wire string of its own, since
        // wireString looks it up by position. The row for imEinsatz stores "im_einsatz", the row
        // for vermietet stores "vermietet".
        table.wires.append(entry.wire.isEmpty() ? entry.name : entry.wire);
        // Only a separate wire string needs an alias, because fromString finds plain names in the
        // names list. So "im_einsatz" matches here, "imEinsatz" matches as a name, and both give
        // the same value.
        if (!entry.wire.isEmpty())
            table.aliases.append({entry.wire, entry.value});
        ++position;
    }
    // These come after the wire strings, and fromString returns the first match, so a wire string
    // would win over an equal extra alias. They add nothing to the wires list: such a text can be
    // read but is not written back.
    for (const auto &alias : extraAliases)
        table.aliases.append(alias);
    return table;
}

} // namespace

// The parameter has no name because only its type matters: it selects the overload, which is why
// enumValues and fromString can pass E{}. This overload is also what makes the enumeration satisfy
// RecordEnum, so an enumeration without one cannot be used with the templates.
const Table<VehicleType> &table(VehicleType)
{
    using enum VehicleType;
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. The language lets one thread build a function-local static while others wait, so
    // no lock is needed here.
    static const auto t =
        makeTable<VehicleType>(u"VehicleType"_s, abroller,
                               {
                                   {abroller, u"abroller"_s, u"Abroller"_s},
                                   {absetzer, u"absetzer"_s, u"Absetzer"_s},
                                   {abkipper, u"abkipper"_s, u"Abkipper"_s},
                                   {ladegreifer, u"ladegreifer"_s, u"Ladegreifer"_s},
                                   {tieflader, u"tieflader"_s, u"Tieflader"_s},
                                   {sattelschlepper, u"sattelschlepper"_s, u"Sattelschlepper"_s},
                                   {mietpark, u"mietpark"_s, u"Mietpark"_s},
                               });
    return t;
}

// The fallback is the first state, so a text that matches no row reads as geplant.
const Table<ConstructionSiteStatus> &table(ConstructionSiteStatus)
{
    using enum ConstructionSiteStatus;
    static const auto t =
        makeTable<ConstructionSiteStatus>(u"ConstructionSiteStatus"_s, geplant,
                                          {
                                              {geplant, u"geplant"_s, u"Geplant"_s},
                                              {aktiv, u"aktiv"_s, u"Aktiv"_s},
                                              {pausiert, u"pausiert"_s, u"Pausiert"_s},
                                              {abgeschlossen, u"abgeschlossen"_s, u"Abgeschlossen"_s},
                                          });
    return t;
}

const Table<SiteType> &table(SiteType)
{
    using enum SiteType;
    static const auto t = makeTable<SiteType>(u"SiteType"_s, baustelle,
                                              {
                                                  {baustelle, u"baustelle"_s, u"Baustelle"_s},
                                                  {lieferadresse, u"lieferadresse"_s, u"Lieferadresse"_s},
                                              });
    return t;
}

// Without a fallback, fromString would have nothing to dereference for an unknown text, so
// ReadableRecordEnum excludes this type and the call does not compile. Names, labels and the value
// list work as for the other sets.
const Table<ContainerCategory> &table(ContainerCategory)
{
    using enum ContainerCategory;
    // Never read from a record: a container's category comes from its structure type.
    static const auto t = makeTable<ContainerCategory>(u"ContainerCategory"_s, std::nullopt,
                                                       {
                                                           {skip, u"skip"_s, u"Absetzmulde"_s},
                                                           {rolloff, u"rolloff"_s, u"Abrollcontainer"_s},
                                                           {kombi, u"kombi"_s, u"Kombi"_s},
                                                       });
    return t;
}

// The fallback m7 stands at position 4, not at the front, so an unknown text yields a type with
// category skip and volume 7. The row order here must also agree with containerFields below, which
// is read with the same index.
const Table<ContainerStructureType> &table(ContainerStructureType)
{
    using enum ContainerStructureType;
    static const auto t = makeTable<ContainerStructureType>(u"ContainerStructureType"_s, m7,
                                                            {
                                                                {m3, u"m3"_s, u"M 3"_s},
                                                                {md3, u"md3"_s, u"MD 3"_s},
                                                                {mk5, u"mk5"_s, u"MK 5"_s},
                                                                {md5, u"md5"_s, u"MD 5"_s},
                                                                {m7, u"m7"_s, u"M 7"_s},
                                                                {md7, u"md7"_s, u"MD 7"_s},
                                                                {m10, u"m10"_s, u"M 10"_s},
                                                                {c6, u"c6"_s, u"C 6"_s},
                                                                {c15, u"c15"_s, u"C 15"_s},
                                                                {c33, u"c33"_s, u"C 33"_s},
                                                                {kombi15, u"kombi15"_s, u"Kombi 15"_s},
                                                            });
    return t;
}

// Names and wire strings are English and the labels German: company is stored as "company" and
// shown as "Eigentum". Changing a label affects only what is displayed, while changing a name
// changes what records hold.
const Table<ContainerOwnership> &table(ContainerOwnership)
{
    using enum ContainerOwnership;
    static const auto t = makeTable<ContainerOwnership>(u"ContainerOwnership"_s, company,
                                                        {
                                                            {company, u"company"_s, u"Eigentum"_s},
                                                            {customer, u"customer"_s, u"Kundeneigentum"_s},
                                                        });
    return t;
}

// Labels are not accepted when reading. The label "Sperrmüll" is neither an alias nor a name, so
// it would read as schutt; only "sperrmuell" gives sperrmuell.
const Table<WasteType> &table(WasteType)
{
    using enum WasteType;
    static const auto t = makeTable<WasteType>(u"WasteType"_s, schutt,
                                               {
                                                   {schutt, u"schutt"_s, u"Bauschutt"_s},
                                                   {erde, u"erde"_s, u"Erde"_s},
                                                   {gruenschnitt, u"gruenschnitt"_s, u"Grünschnitt"_s},
                                                   {sperrmuell, u"sperrmuell"_s, u"Sperrmüll"_s},
                                               });
    return t;
}

// Shares its names with ConstructionSiteStatus but has no pausiert, so abgeschlossen is position 2
// here and 3 there. Positions must not be carried from one set to the other, and "pausiert" read
// as a tour status becomes geplant.
const Table<TourStatus> &table(TourStatus)
{
    using enum TourStatus;
    static const auto t = makeTable<TourStatus>(u"TourStatus"_s, geplant,
                                                {
                                                    {geplant, u"geplant"_s, u"Geplant"_s},
                                                    {aktiv, u"aktiv"_s, u"Aktiv"_s},
                                                    {abgeschlossen, u"abgeschlossen"_s, u"Abgeschlossen"_s},
                                                });
    return t;
}

const Table<TourStepAction> &table(TourStepAction)
{
    using enum TourStepAction;
    static const auto t =
        makeTable<TourStepAction>(u"TourStepAction"_s, containerBringen,
                                  {
                                      {containerBringen, u"containerBringen"_s, u"Container bringen"_s},
                                      {containerHolen, u"containerHolen"_s, u"Container holen"_s},
                                  });
    return t;
}

// An unknown role text reads as driver, although admin is the first row. The comparison is
// case-sensitive, so "Admin" becomes driver as well. A value-initialised UserRole{} is a different
// matter: its number is 0, which is admin.
const Table<UserRole> &table(UserRole)
{
    using enum UserRole;
    static const auto t = makeTable<UserRole>(u"UserRole"_s, driver,
                                              {
                                                  {admin, u"admin"_s, u"Admin"_s},
                                                  {dispatcher, u"dispatcher"_s, u"Disposition"_s},
                                                  {driver, u"driver"_s, u"Fahrer"_s},
                                                  {worker, u"worker"_s, u"Bauarbeiter"_s},
                                              });
    return t;
}

const Table<BookingStatus> &table(BookingStatus)
{
    using enum BookingStatus;
    static const auto t = makeTable<BookingStatus>(u"BookingStatus"_s, pending,
                                                   {
                                                       {pending, u"pending"_s, u"Ausstehend"_s},
                                                       {accepted, u"accepted"_s, u"Angenommen"_s},
                                                       {declined, u"declined"_s, u"Abgelehnt"_s},
                                                   });
    return t;
}

const Table<ContainerTransportAction> &table(ContainerTransportAction)
{
    using enum ContainerTransportAction;
    static const auto t = makeTable<ContainerTransportAction>(u"ContainerTransportAction"_s, anstellen,
                                                              {
                                                                  {anstellen, u"anstellen"_s, u"Anstellen"_s},
                                                                  {abholen, u"abholen"_s, u"Abholen"_s},
                                                                  {tauschen, u"tauschen"_s, u"Tauschen"_s},
                                                              });
    return t;
}

// The fallback is the catch-all in the last row, position 7. A new category still has to go after
// it, because inserting before it would shift its number.
const Table<EquipmentCategory> &table(EquipmentCategory)
{
    using enum EquipmentCategory;
    static const auto t =
        makeTable<EquipmentCategory>(u"EquipmentCategory"_s, sonstiges,
                                     {
                                         {bagger, u"bagger"_s, u"Bagger"_s},
                                         {radlader, u"radlader"_s, u"Radlader"_s},
                                         {minibagger, u"minibagger"_s, u"Minibagger"_s},
                                         {walze, u"walze"_s, u"Walze"_s},
                                         {ruettelplatte, u"ruettelplatte"_s, u"Rüttelplatte"_s},
                                         {dumper, u"dumper"_s, u"Dumper"_s},
                                         {kran, u"kran"_s, u"Kran"_s},
                                         {sonstiges, u"sonstiges"_s, u"Sonstiges"_s},
                                     });
    return t;
}

// The two names made of several words have snake_case wire strings; the others are stored under
// their names. A record that holds "imEinsatz" is read correctly and written back as "im_einsatz".
const Table<EquipmentStatus> &table(EquipmentStatus)
{
    using enum EquipmentStatus;
    static const auto t =
        makeTable<EquipmentStatus>(u"EquipmentStatus"_s, verfuegbar,
                                   {
                                       {verfuegbar, u"verfuegbar"_s, u"Verfügbar"_s},
                                       {imEinsatz, u"imEinsatz"_s, u"Im Einsatz"_s, u"im_einsatz"_s},
                                       {vermietet, u"vermietet"_s, u"Vermietet"_s},
                                       {inWartung, u"inWartung"_s, u"In Wartung"_s, u"in_wartung"_s},
                                   });
    return t;
}

// The words differ from those of BookingStatus: "accepted" and "declined" are unknown here and
// would read as pending, where this set uses approved and rejected.
const Table<RentalStatus> &table(RentalStatus)
{
    using enum RentalStatus;
    static const auto t = makeTable<RentalStatus>(u"RentalStatus"_s, pending,
                                                  {
                                                      {pending, u"pending"_s, u"Ausstehend"_s},
                                                      {approved, u"approved"_s, u"Genehmigt"_s},
                                                      {rejected, u"rejected"_s, u"Abgelehnt"_s},
                                                      {active, u"active"_s, u"Aktiv"_s},
                                                      {completed, u"completed"_s, u"Abgeschlossen"_s},
                                                  });
    return t;
}

// The alias list ends up as "auf_rechnung" followed by "vorkasse". The second maps to abschlag,
// whose wire string is "abschlag", so reading and rewriting such a record replaces the old word.
const Table<PaymentMethod> &table(PaymentMethod)
{
    using enum PaymentMethod;
    static const auto t =
        makeTable<PaymentMethod>(u"PaymentMethod"_s, abschlag,
                                 {
                                     {abschlag, u"abschlag"_s, u"Abschlag"_s},
                                     {aufRechnung, u"aufRechnung"_s, u"Auf Rechnung"_s, u"auf_rechnung"_s},
                                     {firmenlastschrift, u"firmenlastschrift"_s, u"Firmenlastschrift"_s},
                                     {basislastschrift, u"basislastschrift"_s, u"Basislastschrift"_s},
                                     {bar, u"bar"_s, u"Bar"_s},
                                 },
                                 // Records may still hold "vorkasse", which reads as the down payment.
                                 {{u"vorkasse"_s, abschlag}});
    return t;
}

// Only ePost has a wire string of its own, "e_post". The label "E-Post" is for display and would
// read as the fallback post.
const Table<Versandart> &table(Versandart)
{
    using enum Versandart;
    static const auto t = makeTable<Versandart>(u"Versandart"_s, post,
                                                {
                                                    {post, u"post"_s, u"Post"_s},
                                                    {email, u"email"_s, u"E-Mail"_s},
                                                    {ePost, u"ePost"_s, u"E-Post"_s, u"e_post"_s},
                                                });
    return t;
}

const Table<PriceGroup> &table(PriceGroup)
{
    using enum PriceGroup;
    static const auto t = makeTable<PriceGroup>(u"PriceGroup"_s, gewerblich,
                                                {
                                                    {gewerblich, u"gewerblich"_s, u"Gewerblich"_s},
                                                    {privat, u"privat"_s, u"Privat"_s},
                                                });
    return t;
}

// The fallback monatlich is the third row, so it differs from BillingCycle{}, which is
// woechentlich with number 0.
const Table<BillingCycle> &table(BillingCycle)
{
    using enum BillingCycle;
    static const auto t =
        makeTable<BillingCycle>(u"BillingCycle"_s, monatlich,
                                {
                                    {woechentlich, u"woechentlich"_s, u"Wöchentlich"_s},
                                    {zweiwoechentlich, u"zweiwoechentlich"_s, u"Zweiwöchentlich"_s},
                                    {monatlich, u"monatlich"_s, u"Monatlich"_s},
                                    {quartalsweise, u"quartalsweise"_s, u"Quartalsweise"_s},
                                });
    return t;
}

const Table<DocumentType> &table(DocumentType)
{
    using enum DocumentType;
    static const auto t =
        makeTable<DocumentType>(u"DocumentType"_s, quotation,
                                {
                                    {quotation, u"quotation"_s, u"Angebot"_s},
                                    {orderConfirmation, u"orderConfirmation"_s, u"Auftragsbestätigung"_s},
                                    {invoice, u"invoice"_s, u"Rechnung"_s},
                                    {deliveryNote, u"deliveryNote"_s, u"Lieferschein"_s},
                                });
    return t;
}

// Rows are also needed for combined and weighing, which selectableOfferSourceTypes leaves out:
// records holding them must still be readable and have a label. Without these rows their texts
// would turn into manual.
const Table<OfferSourceType> &table(OfferSourceType)
{
    using enum OfferSourceType;
    static const auto t =
        makeTable<OfferSourceType>(u"OfferSourceType"_s, manual,
                                   {
                                       {tours, u"tours"_s, u"Touren"_s},
                                       {equipmentRental, u"equipmentRental"_s, u"Gerätevermietung"_s},
                                       {containerBooking, u"containerBooking"_s, u"Containerbuchung"_s},
                                       {constructionSite, u"constructionSite"_s, u"Baustelle"_s},
                                       {manual, u"manual"_s, u"Manuell"_s},
                                       {combined, u"combined"_s, u"Kombiniert"_s},
                                       {weighing, u"weighing"_s, u"Wiegung"_s},
                                   });
    return t;
}

const Table<OfferStatus> &table(OfferStatus)
{
    using enum OfferStatus;
    static const auto t = makeTable<OfferStatus>(u"OfferStatus"_s, draft,
                                                 {
                                                     {draft, u"draft"_s, u"Entwurf"_s},
                                                     {open, u"open"_s, u"Offen"_s},
                                                     {accepted, u"accepted"_s, u"Angenommen"_s},
                                                     {rejected, u"rejected"_s, u"Abgelehnt"_s},
                                                     {invoiced, u"invoiced"_s, u"Berechnet"_s},
                                                     {paid, u"paid"_s, u"Bezahlt"_s},
                                                 });
    return t;
}

// The fallback is the last row, so an unknown category text lands in sonstiges rather than in
// erdarbeiten, the first row.
const Table<ArticleCategory> &table(ArticleCategory)
{
    using enum ArticleCategory;
    static const auto t =
        makeTable<ArticleCategory>(u"ArticleCategory"_s, sonstiges,
                                   {
                                       {erdarbeiten, u"erdarbeiten"_s, u"Erdarbeiten"_s},
                                       {abbruch, u"abbruch"_s, u"Abbruch"_s},
                                       {entwaesserung, u"entwaesserung"_s, u"Entwässerung"_s},
                                       {kanalbau, u"kanalbau"_s, u"Kanalbau"_s},
                                       {transport, u"transport"_s, u"Transport"_s},
                                       {entsorgung, u"entsorgung"_s, u"Entsorgung"_s},
                                       {material, u"material"_s, u"Material"_s},
                                       {sonstiges, u"sonstiges"_s, u"Sonstiges"_s},
                                   });
    return t;
}

// Only weighedIn differs between name and wire string, so it alone adds an alias, "weighed_in". It
// is also the fallback, so an unknown status reads as a weighing that has only been weighed in.
const Table<WeighingStatus> &table(WeighingStatus)
{
    using enum WeighingStatus;
    static const auto t =
        makeTable<WeighingStatus>(u"WeighingStatus"_s, weighedIn,
                                  {
                                      {weighedIn, u"weighedIn"_s, u"Eingewogen"_s, u"weighed_in"_s},
                                      {completed, u"completed"_s, u"Abgeschlossen"_s},
                                      {invoiced, u"invoiced"_s, u"Abgerechnet"_s},
                                      {cancelled, u"cancelled"_s, u"Storniert"_s},
                                  });
    return t;
}

// Has the same names and order as BulkGoodsDirection, but the label for sale is "Abgabe" here and
// "Verkauf" there. The type passed to displayName therefore decides the word shown.
const Table<WeighingDirection> &table(WeighingDirection)
{
    using enum WeighingDirection;
    static const auto t = makeTable<WeighingDirection>(u"WeighingDirection"_s, intake,
                                                       {
                                                           {intake, u"intake"_s, u"Annahme"_s},
                                                           {sale, u"sale"_s, u"Abgabe"_s},
                                                       });
    return t;
}

// The fallback manualAdd is position 2, so an unknown text becomes a manual addition and not
// weighingIntake, the value with number 0.
const Table<InventoryTransactionType> &table(InventoryTransactionType)
{
    using enum InventoryTransactionType;
    // Stock movements are written by position, one snake_case wire string per value.
    static const auto t = makeTable<InventoryTransactionType>(
        u"InventoryTransactionType"_s, manualAdd,
        {
            {weighingIntake, u"weighingIntake"_s, u"Wiegung Annahme"_s, u"weighing_intake"_s},
            {weighingSale, u"weighingSale"_s, u"Wiegung Abgabe"_s, u"weighing_sale"_s},
            {manualAdd, u"manualAdd"_s, u"Manuelle Zugabe"_s, u"manual_add"_s},
            {manualSubtract, u"manualSubtract"_s, u"Manuelle Entnahme"_s, u"manual_subtract"_s},
        });
    return t;
}

const Table<BulkGoodsDirection> &table(BulkGoodsDirection)
{
    using enum BulkGoodsDirection;
    static const auto t = makeTable<BulkGoodsDirection>(u"BulkGoodsDirection"_s, intake,
                                                        {
                                                            {intake, u"intake"_s, u"Annahme"_s},
                                                            {sale, u"sale"_s, u"Verkauf"_s},
                                                        });
    return t;
}

// The enumerator ends in an underscore because private is a C++ keyword. The name keeps it, so
// toString gives "BulkGoodsCustomerType.private_", while the wire string is "private". Both
// spellings are read as private_; an unknown text becomes business.
const Table<BulkGoodsCustomerType> &table(BulkGoodsCustomerType)
{
    using enum BulkGoodsCustomerType;
    static const auto t =
        makeTable<BulkGoodsCustomerType>(u"BulkGoodsCustomerType"_s, business,
                                         {
                                             {private_, u"private_"_s, u"Privat"_s, u"private"_s},
                                             {business, u"business"_s, u"Gewerbe"_s},
                                         });
    return t;
}

} // namespace enum_detail

namespace
{

// The fixed facts about one container type, which are looked up from the type and so need not be
// stored beside it.
struct ContainerFields {
    ContainerCategory category;
    // In cubic metres, the unit volumeDisplay appends.
    int volume;
    // Holds no value when there is nothing to say about the type, so callers must check before
    // using it.
    std::optional<QString> note;
};

// Indexed by the type's position, like the tables above.
const QList<ContainerFields> &containerFields()
{
    using enum ContainerCategory;
    // Unlike the rows for makeTable, these carry no enumerator, so nothing compares their order
    // with the enumeration. The trailing comments are the only link: swapping two rows would
    // silently give both types the other's facts. A type appended to the enumeration needs its row
    // at the end here.
    static const QList<ContainerFields> fields{
        {skip, 3, std::nullopt},     // m3
        {skip, 3, u"Mit Deckel"_s},  // md3
        {skip, 5, u"Mit Klappe"_s},  // mk5
        {skip, 5, u"Mit Deckel"_s},  // md5
        {skip, 7, std::nullopt},     // m7
        {skip, 7, u"Mit Deckel"_s},  // md7
        {skip, 10, std::nullopt},    // m10
        {rolloff, 6, std::nullopt},  // c6
        {rolloff, 15, std::nullopt}, // c15
        {rolloff, 33, std::nullopt}, // c33
        {kombi, 15, std::nullopt},   // kombi15
    };
    return fields;
}

} // namespace

// Takes the row at the type's number: c15 is number 8, and row 8 is {rolloff, 15}, so the result
// is rolloff.
ContainerCategory containerCategory(ContainerStructureType type)
{
    // QList::at requires an index within the list, so the type must be a declared enumerator with
    // a row, not an arbitrary number cast to the enumeration.
    return containerFields().at(enumIndex(type)).category;
}

int containerVolume(ContainerStructureType type)
{
    return containerFields().at(enumIndex(type)).volume;
}

// Returns a copy: md7 gives "Mit Deckel", while m7 gives an empty optional rather than an empty
// text.
std::optional<QString> containerNote(ContainerStructureType type)
{
    return containerFields().at(enumIndex(type)).note;
}

// Tests every type instead of cutting out a range, so it does not depend on the types of a
// category standing next to each other. For rolloff the result is c6, c15, c33; for kombi it is
// just kombi15.
QList<ContainerStructureType> containerTypesByCategory(ContainerCategory category)
{
    QList<ContainerStructureType> types;
    // Walking the table's value list is what keeps the result in declaration order.
    for (const auto type : enumValues<ContainerStructureType>()) {
        if (containerCategory(type) == category)
            types.append(type);
    }
    return types;
}

// The text is put together from the number, so it follows a change in containerFields by itself:
// m10 gives "10 m³". Types with equal volume give equal text, as m7 and md7 do, so it cannot serve
// to tell types apart.
QString volumeDisplay(ContainerStructureType type)
{
    return QString::number(containerVolume(type)) + u" m³"_s;
}

QList<OfferSourceType> selectableOfferSourceTypes()
{
    using enum OfferSourceType;
    // Written out rather than filtered from enumValues, so a source type added to the enumeration
    // stays out of the choice until it is listed here. The order matches the declaration order of
    // these values.
    return {tours, equipmentRental, containerBooking, constructionSite, manual};
}
