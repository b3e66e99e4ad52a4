/*
 * Holds the record enums to their contract on two levels. The typed tests walk `enumValues` for
 * each type in `AllEnums` and check that index, name, wire string and reader agree with one
 * another. Such checks cannot notice a text that is consistently different from what is stored, so
 * the plain tests compare defaults, aliases, wire strings, labels and container data with
 * literals. No state is shared between tests, and they may run in any order.
 */
#include "core/constants/enums.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

// Lets gtest show a failing value as text such as `VehicleType.abroller`. It stands outside the
// anonymous namespace because gtest finds `PrintTo` by argument-dependent lookup, which searches
// the enum's own namespace. The `RecordEnum` constraint keeps the template from taking over the
// printing of other types.
template <RecordEnum E> void PrintTo(const E &value, std::ostream *os)
{
    *os << toString(value).toStdString();
}

namespace
{

// Empty on purpose: a typed suite needs a class template to carry `TypeParam`, and these tests
// have nothing to set up.
template <class E> class EveryEnum : public ::testing::Test
{
};

using AllEnums =
    ::testing::Types<VehicleType, ConstructionSiteStatus, SiteType, ContainerCategory, ContainerStructureType,
                     ContainerOwnership, WasteType, TourStatus, TourStepAction, UserRole, BookingStatus,
                     ContainerTransportAction, EquipmentCategory, EquipmentStatus, RentalStatus,
                     PaymentMethod, Versandart, PriceGroup, BillingCycle, DocumentType, OfferSourceType,
                     OfferStatus, ArticleCategory, WeighingStatus, WeighingDirection,
                     InventoryTransactionType, BulkGoodsDirection, BulkGoodsCustomerType>;
// The typed tests cover exactly the types in this list, so a new enum goes unchecked until it is
// added there. Its default needs a line of its own in `UnknownTextGivesTheDefault`, since a
// default cannot be derived from the type.
TYPED_TEST_SUITE(EveryEnum, AllEnums);

// Choosers and positional writers rely on values() being the declaration order.
TYPED_TEST(EveryEnum, ValuesAreInDeclarationOrderWithDistinctFaces)
{
    const auto &values = enumValues<TypeParam>();
    // Has to stop the test: with an empty list the loop would check nothing and both size
    // comparisons at the end would hold as 0 == 0.
    ASSERT_FALSE(values.isEmpty());
    QSet<QString> names, wires;
    for (int i = 0; i < values.size(); ++i) {
        const auto value = values.at(i);
        // A value that is missing from the list or out of place shows up here, as its index no
        // longer equals its position.
        EXPECT_EQ(enumIndex(value), i);
        EXPECT_FALSE(displayName(value).isEmpty()) << enumName(value).toStdString();
        // The type's name is not at hand in generic code, so just the end is compared:
        // `VehicleType.abroller` must end in `.abroller`. The full form is checked with literals
        // in `TextFormAndLabels`.
        EXPECT_TRUE(toString(value).endsWith(u'.' + enumName(value)));
        names.insert(enumName(value));
        wires.insert(wireString(value));
    }
    // A set drops duplicates, so a smaller size means that two values share a text. Two values
    // with one wire string could not both be read back. Labels are not collected: they must be
    // non-empty, but may coincide.
    EXPECT_EQ(names.size(), values.size());
    EXPECT_EQ(wires.size(), values.size());
}

// Turns "there is a reader for E" into a compile-time yes or no, so that the absence of a reader
// can itself be asserted.
template <class E>
concept HasReader = requires(const QString &text)
{
    fromString<E>(text);
};

// What a writer puts into a record must come back as the same value, and so must the name.
// A container's category is never read: it comes from the container's type.
TYPED_TEST(EveryEnum, ReaderTakesWireStringAndName)
{
    // The branch must be `if constexpr`: the other one calls `fromString<TypeParam>`, which does
    // not compile for a type without a reader. Giving `ContainerCategory` a reader breaks the
    // build here rather than passing unnoticed.
    if constexpr (std::is_same_v<TypeParam, ContainerCategory>) {
        static_assert(!HasReader<TypeParam>);
    } else {
        for (const auto value : enumValues<TypeParam>()) {
            // Both spellings matter where they differ: `imEinsatz` is written as `im_einsatz`, and
            // either text must read as the same value.
            EXPECT_EQ(fromString<TypeParam>(wireString(value)), value);
            EXPECT_EQ(fromString<TypeParam>(enumName(value)), value);
        }
    }
}

// Deduces the enum from the expected value, so a caller names nothing else. The message spells out
// that value because a failure is reported at the line in this helper, which is the same for every
// caller.
template <class E> void expectDefault(E expected)
{
    for (const auto &text : {u""_s, u"unbekannt"_s})
        EXPECT_EQ(fromString<E>(text), expected)
            << toString(expected).toStdString() << " from \"" << text.toStdString() << '"';
}

// Defaults are pinned one by one because they follow no rule such as "the first declared value":
// `manualAdd` comes third among the stock movements, and `m7` comes after `m3`.
// `ContainerCategory` has no line, having no reader.
TEST(EnumReader, UnknownTextGivesTheDefault)
{
    expectDefault(VehicleType::abroller);
    expectDefault(ConstructionSiteStatus::geplant);
    expectDefault(SiteType::baustelle);
    expectDefault(ContainerStructureType::m7);
    expectDefault(ContainerOwnership::company);
    expectDefault(WasteType::schutt);
    expectDefault(TourStatus::geplant);
    expectDefault(TourStepAction::containerBringen);
    expectDefault(UserRole::driver);
    expectDefault(BookingStatus::pending);
    expectDefault(ContainerTransportAction::anstellen);
    expectDefault(EquipmentCategory::sonstiges);
    expectDefault(EquipmentStatus::verfuegbar);
    expectDefault(RentalStatus::pending);
    expectDefault(PaymentMethod::abschlag);
    expectDefault(Versandart::post);
    expectDefault(PriceGroup::gewerblich);
    expectDefault(BillingCycle::monatlich);
    expectDefault(DocumentType::quotation);
    expectDefault(OfferSourceType::manual);
    expectDefault(OfferStatus::draft);
    expectDefault(ArticleCategory::sonstiges);
    expectDefault(WeighingStatus::weighedIn);
    expectDefault(WeighingDirection::intake);
    expectDefault(InventoryTransactionType::manualAdd);
    expectDefault(BulkGoodsDirection::intake);
    expectDefault(BulkGoodsCustomerType::business);
}

template <class E> struct ReadCase {
    QString text;
    E expected;
};

// Callers must write the enum out, as in `expectReads<PaymentMethod>({...})`, because a nested
// braced list gives the compiler nothing to deduce E from.
template <class E> void expectReads(std::initializer_list<ReadCase<E>> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(fromString<E>(c.text), c.expected) << "from \"" << c.text.toStdString() << '"';
}

// Names are compared exactly: no trimming, no case folding, labels are not names.
TEST(EnumReader, MatchesExactly)
{
    // `aktiv` is not the default, so a reader that trimmed or folded case would return it and fail
    // the other four rows.
    expectReads<ConstructionSiteStatus>({
        {u"aktiv"_s, ConstructionSiteStatus::aktiv},
        {u"Aktiv"_s, ConstructionSiteStatus::geplant},
        {u" aktiv"_s, ConstructionSiteStatus::geplant},
        {u"aktiv "_s, ConstructionSiteStatus::geplant},
        {u"AKTIV"_s, ConstructionSiteStatus::geplant},
    });
    expectReads<ContainerStructureType>({
        {u"c15"_s, ContainerStructureType::c15},
        {u"C15"_s, ContainerStructureType::m7},
        {u"C 15"_s, ContainerStructureType::m7},
    });
    // Choosers do not offer this source, as `CombinedAndWeighingAreNotChosen` shows, yet records
    // that carry it must still be readable.
    expectReads<OfferSourceType>({{u"weighing"_s, OfferSourceType::weighing}});
}

TEST(EnumReader, AliasesAndTheirWireStrings)
{
    // `abschlag` is also this enum's default, so `Vorkasse`, which matches nothing in its
    // capitalised form, ends at the same value as `vorkasse`.
    expectReads<PaymentMethod>({
        {u"vorkasse"_s, PaymentMethod::abschlag},
        {u"auf_rechnung"_s, PaymentMethod::aufRechnung},
        {u"aufRechnung"_s, PaymentMethod::aufRechnung},
        {u"Vorkasse"_s, PaymentMethod::abschlag},
        {u"bar"_s, PaymentMethod::bar},
    });
    expectReads<Versandart>({{u"e_post"_s, Versandart::ePost}, {u"ePost"_s, Versandart::ePost}});
    expectReads<EquipmentStatus>({
        {u"im_einsatz"_s, EquipmentStatus::imEinsatz},
        {u"in_wartung"_s, EquipmentStatus::inWartung},
        {u"vermietet"_s, EquipmentStatus::vermietet},
    });
    // The wire string and the name lead to one value, while `open` belongs to neither and falls to
    // the default.
    expectReads<WeighingStatus>({
        {u"weighed_in"_s, WeighingStatus::weighedIn},
        {u"weighedIn"_s, WeighingStatus::weighedIn},
        {u"completed"_s, WeighingStatus::completed},
        {u"open"_s, WeighingStatus::weighedIn},
    });
    // The underscore in `private_` is there because `private` is a C++ keyword; records hold the
    // bare word. The German `privat` is no alias, so it reads as the default, `business`.
    expectReads<BulkGoodsCustomerType>({
        {u"private"_s, BulkGoodsCustomerType::private_},
        {u"private_"_s, BulkGoodsCustomerType::private_},
        {u"privat"_s, BulkGoodsCustomerType::business},
        {u"Private"_s, BulkGoodsCustomerType::business},
        {u"business"_s, BulkGoodsCustomerType::business},
    });
    expectReads<InventoryTransactionType>({
        {u"manual_subtract"_s, InventoryTransactionType::manualSubtract},
        {u"weighing_sale"_s, InventoryTransactionType::weighingSale},
        {u"manual"_s, InventoryTransactionType::manualAdd},
        {u"Manual_Subtract"_s, InventoryTransactionType::manualAdd},
    });

    // A value read through an alias is written back with its own wire string.
    EXPECT_EQ(wireString(fromString<PaymentMethod>(u"vorkasse"_s)), u"abschlag"_s);
}

// No spelling rule links names to wire strings: `imEinsatz` becomes `im_einsatz`, but
// `equipmentRental` and `orderConfirmation` keep their capitals. Changing one of these texts
// changes what is written into records.
TEST(EnumWire, WireStringsThatDifferFromTheName)
{
    const QList<std::pair<QString, QString>> cases{
        {wireString(EquipmentStatus::imEinsatz), u"im_einsatz"_s},
        {wireString(EquipmentStatus::inWartung), u"in_wartung"_s},
        {wireString(EquipmentStatus::vermietet), u"vermietet"_s},
        {wireString(PaymentMethod::aufRechnung), u"auf_rechnung"_s},
        {wireString(PaymentMethod::abschlag), u"abschlag"_s},
        {wireString(Versandart::ePost), u"e_post"_s},
        {wireString(WeighingStatus::weighedIn), u"weighed_in"_s},
        {wireString(BulkGoodsCustomerType::private_), u"private"_s},
        {wireString(OfferSourceType::equipmentRental), u"equipmentRental"_s},
        {wireString(DocumentType::orderConfirmation), u"orderConfirmation"_s},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Stock movements are written by position.
    const QStringList inventory{u"weighing_intake"_s, u"weighing_sale"_s, u"manual_add"_s,
                                u"manual_subtract"_s};
    const auto &values = enumValues<InventoryTransactionType>();
    // Stops before the loop could index past the end of the shorter list.
    ASSERT_EQ(values.size(), inventory.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(wireString(values.at(i)), inventory.at(i));
}

TEST(EnumText, TextFormAndLabels)
{
    // This form uses the C++ name, not the wire string, so `private_` keeps its underscore here
    // although it is written as `private`.
    EXPECT_EQ(toString(VehicleType::abroller), u"VehicleType.abroller"_s);
    EXPECT_EQ(toString(BulkGoodsCustomerType::private_), u"BulkGoodsCustomerType.private_"_s);
    EXPECT_EQ(enumName(EquipmentStatus::imEinsatz), u"imEinsatz"_s);
    // The two directions differ in one label.
    EXPECT_EQ(displayName(WeighingDirection::sale), u"Abgabe"_s);
    EXPECT_EQ(displayName(BulkGoodsDirection::sale), u"Verkauf"_s);
    // Labels outside ASCII survive the source encoding.
    EXPECT_EQ(displayName(WasteType::gruenschnitt), u"Gr\u00FCnschnitt"_s);
    EXPECT_EQ(displayName(DocumentType::orderConfirmation), u"Auftragsbest\u00E4tigung"_s);
    EXPECT_EQ(displayName(UserRole::dispatcher), u"Disposition"_s);
}

TEST(ContainerTypes, ByCategoryKeepsDeclarationOrder)
{
    using enum ContainerStructureType;
    // Volume does not decide the category: `kombi15` and `c15` both carry 15 but belong to
    // different categories.
    EXPECT_EQ(containerTypesByCategory(ContainerCategory::kombi), QList<ContainerStructureType>{kombi15});
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separators between macro arguments.
    EXPECT_EQ(containerTypesByCategory(ContainerCategory::rolloff),
              (QList<ContainerStructureType>{c6, c15, c33}));
    EXPECT_EQ(containerTypesByCategory(ContainerCategory::skip),
              (QList<ContainerStructureType>{m3, md3, mk5, md5, m7, md7, m10}));
}

TEST(ContainerTypes, FieldsAndVolumeText)
{
    using enum ContainerStructureType;
    struct Case {
        ContainerStructureType type;
        int volume;
        QString volumeText;
        std::optional<QString> note;
    };
    // A type without a note must give `std::nullopt`, which does not compare equal to an empty
    // text. `m3` and `md3` share volume 3 and the text "3 m³", so the note is what tells them
    // apart here.
    const QList<Case> cases{
        {m3, 3, u"3 m\u00B3"_s, std::nullopt},     {md3, 3, u"3 m\u00B3"_s, u"Mit Deckel"_s},
        {mk5, 5, u"5 m\u00B3"_s, u"Mit Klappe"_s}, {m10, 10, u"10 m\u00B3"_s, std::nullopt},
        {c33, 33, u"33 m\u00B3"_s, std::nullopt},  {kombi15, 15, u"15 m\u00B3"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(containerVolume(c.type), c.volume) << toString(c.type).toStdString();
        EXPECT_EQ(volumeDisplay(c.type), c.volumeText);
        EXPECT_EQ(containerNote(c.type), c.note) << toString(c.type).toStdString();
    }
    EXPECT_EQ(displayName(kombi15), u"Kombi 15"_s);
}

TEST(OfferSources, CombinedAndWeighingAreNotChosen)
{
    using enum OfferSourceType;
    EXPECT_EQ(selectableOfferSourceTypes(),
              (QList<OfferSourceType>{tours, equipmentRental, containerBooking, constructionSite, manual}));
}

} // namespace
