// The cards of the equipment, container, booking and rental lists: what each record kind shows in
// which part of its card, and that the delegate draws those parts where its layout puts them, at a
// wide and a narrow window.
#include "core/theme/status_colors.h"
#include "core/widgets/card_delegate.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/narrow_body.h"
#include "features/container_bookings/presentation/widgets/booking_list_content.h"
#include "features/containers/presentation/widgets/container_list_content.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "support/drawn_text.h"
#include "widget_helpers.h"

#include <QDir>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A card read back as the user sees its parts: the tags and symbol leading each line are written
// "[tag]" and "<symbol>" before the line's text.
struct CardParts {
    QString title{};
    QStringList titleTags{};
    QStringList lines{};
    QStringList chips{}; // "<symbol>text"
    QString pill{};      // the trailing status pill's text; empty without one
    QString trailingIcon{};

    // Compares every member, so a case that leaves out tags, chips, pill or icon also states that
    // the card has none: an unexpected extra part fails just as a missing one does.
    bool operator==(const CardParts &) const = default;
};

// GoogleTest picks this up when a comparison fails and prints both cards as one readable line
// each, in the order of the members, instead of a dump of raw bytes.
std::ostream &operator<<(std::ostream &out, const CardParts &parts)
{
    return out << parts.title.toStdString() << " {" << parts.titleTags.join(u',').toStdString() << "} | "
               << parts.lines.join(u" | ").toStdString() << " | chips "
               << parts.chips.join(u',').toStdString() << " | pill " << parts.pill.toStdString() << " | "
               << parts.trailingIcon.toStdString();
}

// Flattens a card into plain strings so that one comparison covers its text, tags, symbols and
// chips. Colours are left out here; the tests check those on the card itself.
CardParts partsOf(const CardSpec &card)
{
    // The trailing text counts only when the card marks it as a pill; a card with trailing text
    // but no pill mark reads back with an empty pill.
    CardParts parts{.title = card.title,
                    .pill = card.trailingPill ? card.trailingText : QString(),
                    .trailingIcon = card.trailingIcon};
    for (const auto &tag : card.titleTags)
        parts.titleTags.append(tag.text);
    // The subtitles decide how many lines there are. Tags and symbols sit in lists matched to them
    // by index, and value() yields an empty entry where such a list is shorter, so a card without
    // tags or symbols needs no padding.
    for (qsizetype i = 0; i < card.subtitles.size(); ++i) {
        QString line;
        for (const auto &tag : card.subtitleTags.value(i))
            line += u'[' + tag.text + u']';
        // The symbol is reached with at() only after value() gave a non-empty one, which proves
        // that the index exists.
        if (!card.subtitleIcons.value(i).isEmpty())
            line += u'<' + card.subtitleIcons.at(i) + u'>';
        // A line with one tag, a symbol and a text comes out as "[tag]<place>Neubau Nord"; with
        // neither tag nor symbol it is the bare subtitle. The fixed order lets the expected
        // strings be written by hand.
        parts.lines.append(line + card.subtitles.at(i));
    }
    for (const auto &chip : card.chips)
        parts.chips.append((chip.icon.isEmpty() ? QString() : u'<' + chip.icon + u'>') + chip.text);
    return parts;
}

ConstructionSiteModel siteNamed(const QString &nickname)
{
    ConstructionSiteModel site;
    site.id = u"site1"_s;
    site.nickname = nickname;
    return site;
}

// The name goes into just one of the two name fields and the other keeps its default, so a card
// that read the wrong field for the kind of client would not show the expected title.
ClientModel client(const QString &name, bool company)
{
    ClientModel c;
    c.id = u"c1"_s;
    c.isCompany = company;
    (company ? c.companyName : c.name) = name;
    return c;
}

OfferModel offerOf(DocumentType type)
{
    OfferModel offer;
    offer.id = u"o1"_s;
    offer.documentType = type;
    return offer;
}

// The site id is set whatever the arguments say, while the expanded site is optional. Passing no
// site therefore gives an item that knows the id of its site but has no name to show for it.
EquipmentModel equipment(bool rentable, bool home, std::optional<ConstructionSiteModel> site,
                         EquipmentStatus status = EquipmentStatus::verfuegbar)
{
    EquipmentModel item;
    item.id = u"e1"_s;
    item.identifier = u"BG-07"_s;
    item.name = u"Kettenbagger 20 t"_s;
    item.category = EquipmentCategory::bagger;
    item.status = status;
    item.isRentable = rentable;
    item.isAtHomebase = home;
    item.currentSiteId = u"site1"_s; // stored even at the home yard
    item.currentSite = std::move(site);
    return item;
}

// The place line depends on two things in turn. At the home yard the yard is shown even with a
// site present; away from it the site's nickname is shown, or "Unbekannt" when the site was not
// expanded. The status tag leads that line in all three cases, and "Vermietbar" follows the title
// only for a rentable item.
TEST(ListCards, EquipmentCardsShowTheirTagsSymbolsAndPlace)
{
    const QString category = displayName(EquipmentCategory::bagger);
    const QString away = displayName(EquipmentStatus::vermietet);
    const QString available = displayName(EquipmentStatus::verfuegbar);
    struct Case {
        const char *what;
        EquipmentModel item;
        CardParts expected;
    } cases[] = {
        {"rentable, at the home yard although a site is stored",
         equipment(true, true, siteNamed(u"Neubau Nord"_s)),
         {.title = u"BG-07"_s,
          .titleTags = {u"Vermietbar"_s},
          .lines = {u"[%1]Kettenbagger 20 t"_s.arg(category),
                    u"[%1]<home>Homebase (Vorlin Recycling)"_s.arg(available)},
          .trailingIcon = u"chevron_right"_s}},
        {"not rentable, on a site",
         equipment(false, false, siteNamed(u"Neubau Nord"_s), EquipmentStatus::vermietet),
         {.title = u"BG-07"_s,
          .lines = {u"[%1]Kettenbagger 20 t"_s.arg(category), u"[%1]<place>Neubau Nord"_s.arg(away)},
          .trailingIcon = u"chevron_right"_s}},
        {"away without an expanded site",
         equipment(false, false, std::nullopt),
         {.title = u"BG-07"_s,
          .lines = {u"[%1]Kettenbagger 20 t"_s.arg(category), u"[%1]<place>Unbekannt"_s.arg(available)},
          .trailingIcon = u"chevron_right"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CardSpec card = equipmentCard(c.item);
        EXPECT_EQ(partsOf(card), c.expected);
        // the status tag in the status colour on its pale shade
        const StatusShades shades = equipmentStatusShades(c.item.status);
        // Must stop the test here on a mismatch, since the next lines index the second line's tags
        // directly. Index 1 is the place line, whose first tag is the status; index 0 holds the
        // category tag.
        ASSERT_EQ(card.subtitleTags.size(), 2);
        EXPECT_EQ(card.subtitleTags.at(1).at(0).foreground, shades.dark);
        EXPECT_EQ(card.subtitleTags.at(1).at(0).background, shades.light);
        // The avatar takes the same dark shade as the status tag's text, so a change to the status
        // colours has to reach both.
        EXPECT_EQ(card.avatarTint, shades.dark);
    }
}

// The type is the same for each container built here, which is why the loop below can expect one
// category's colour for all the cases.
ContainerModel container(ContainerOwnership ownership, bool home, std::optional<ConstructionSiteModel> site,
                         std::optional<WasteType> waste)
{
    ContainerModel c;
    c.id = u"k1"_s;
    c.identifier = u"C-118"_s;
    c.containerType = ContainerStructureType::c15;
    c.wasteType = waste;
    c.ownership = ownership;
    c.isAtHomebase = home;
    c.currentSite = std::move(site);
    return c;
}

// Ownership shows twice, in the "Kunde" tag and in the avatar's colour, while the place shows only
// in the second line. Unlike equipment, that line carries no tag, and a site has the location_city
// symbol instead of place.
TEST(ListCards, ContainerCardsShowTheCustomerTagTypeTagAndPlaceSymbol)
{
    const QString type = displayName(ContainerStructureType::c15);
    const QString volume = volumeDisplay(ContainerStructureType::c15);
    // The waste type is optional: with one, the first line reads volume, " · ", waste; without one
    // it ends after the volume and no separator is left over.
    const QString waste = displayName(WasteType::erde);
    struct Case {
        const char *what;
        ContainerModel item;
        QColor avatar;
        CardParts expected;
    } cases[] = {
        {"the customer's, at the home yard",
         container(ContainerOwnership::customer, true, std::nullopt, WasteType::erde),
         StatusColors::blue,
         {.title = u"C-118"_s,
          .titleTags = {u"Kunde"_s},
          .lines = {u"[%1]%2 · %3"_s.arg(type, volume, waste), u"<home>Homebase (Vorlin Recycling)"_s},
          .trailingIcon = u"chevron_right"_s}},
        {"the firm's, on a site",
         container(ContainerOwnership::company, false, siteNamed(u"Halle 4"_s), std::nullopt),
         StatusColors::orange,
         {.title = u"C-118"_s,
          .lines = {u"[%1]%2"_s.arg(type, volume), u"<location_city>Halle 4"_s},
          .trailingIcon = u"chevron_right"_s}},
        {"away without a site",
         container(ContainerOwnership::company, false, std::nullopt, std::nullopt),
         StatusColors::orange,
         {.title = u"C-118"_s,
          .lines = {u"[%1]%2"_s.arg(type, volume), u"<location_city>Unbekannt"_s},
          .trailingIcon = u"chevron_right"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CardSpec card = containerCard(c.item);
        EXPECT_EQ(partsOf(card), c.expected);
        // The owner's colour is compared with the avatar's fill here, where the equipment test
        // compares the status colour with the avatar's tint. They are separate fields of the card.
        EXPECT_EQ(card.avatarFill, c.avatar);
        // a roll-off type's tag on the orange shades
        EXPECT_EQ(card.subtitleTags.at(0).at(0).background, categoryColors(ContainerCategory::rolloff).light);
    }
}

// The fixed dates and address parts make the expected lines plain constants: 2 March 2026 must
// appear as 02.03.2026, and street, postal code and city as "Lindenweg 3, 04109 Leipzig".
ContainerBookingModel booking(BookingStatus status, QList<OfferModel> offers)
{
    ContainerBookingModel b;
    b.id = u"b1"_s;
    b.client = client(u"Tiefbau Krause GmbH"_s, true);
    b.requestedContainerType = ContainerStructureType::m7;
    b.wasteType = WasteType::schutt;
    b.startDate = QDate(2026, 3, 2);
    b.endDate = QDate(2026, 3, 9);
    b.street = u"Lindenweg 3"_s;
    b.postalCode = u"04109"_s;
    b.city = u"Leipzig"_s;
    b.status = status;
    b.linkedOffers = std::move(offers);
    return b;
}

// The client is a person here and a company in the booking helper, so between them the two card
// kinds cover both sources of the title.
EquipmentRentalModel rental(RentalStatus status, QList<OfferModel> offers)
{
    EquipmentRentalModel r;
    r.id = u"r1"_s;
    r.client = client(u"Erika Muster"_s, false);
    r.requestedCategory = EquipmentCategory::radlader;
    r.startDate = QDate(2026, 4, 1);
    r.endDate = QDate(2026, 4, 3);
    r.street = u"Am Markt 1"_s;
    r.postalCode = u"04109"_s;
    r.city = u"Leipzig"_s;
    r.status = status;
    r.linkedOffers = std::move(offers);
    return r;
}

// Bookings and rentals draw their cards alike: dates and address with their symbols, the document
// chips with theirs, the status as a pill in its own colour.
TEST(ListCards, BookingAndRentalCardsShowSymbolsDocumentChipsAndAStatusPill)
{
    const OfferModel quotation = offerOf(DocumentType::quotation);
    const OfferModel invoice = offerOf(DocumentType::invoice);
    const OfferModel confirmation = offerOf(DocumentType::orderConfirmation);
    // The first line is taken from the model's own description, so this test checks that the card
    // passes it on and not how it is worded. Status and offers are placeholders for this call.
    const QString description = booking(BookingStatus::pending, {}).requestedContainerDescription();
    const QStringList bookingLines = {description, u"<calendar_today>02.03.2026 - 09.03.2026"_s,
                                      u"<place>Lindenweg 3, 04109 Leipzig"_s};
    const QStringList rentalLines = {displayName(EquipmentCategory::radlader),
                                     u"<calendar_today>01.04.2026 - 03.04.2026"_s,
                                     u"<place>Am Markt 1, 04109 Leipzig"_s};
    // Holds finished cards instead of records, because bookings and rentals have different models
    // and builders but share one set of checks.
    struct Case {
        const char *what;
        CardSpec card;
        QColor statusColor;
        CardParts expected;
    } cases[] = {
        {"a pending booking with a quotation and an invoice",
         bookingCard(booking(BookingStatus::pending, {invoice, quotation})),
         StatusColors::orange,
         {.title = u"Tiefbau Krause GmbH"_s,
          .lines = bookingLines,
          .chips = {u"<description>AG"_s, u"<receipt>RE"_s},
          .pill = displayName(BookingStatus::pending)}},
        {"a declined booking with only an order confirmation",
         bookingCard(booking(BookingStatus::declined, {confirmation})),
         StatusColors::red,
         {.title = u"Tiefbau Krause GmbH"_s,
          .lines = bookingLines,
          .pill = displayName(BookingStatus::declined)}},
        {"an active rental with an invoice",
         rentalCard(rental(RentalStatus::active, {invoice})),
         rentalStatusShades(RentalStatus::active).dark,
         {.title = u"Erika Muster"_s,
          .lines = rentalLines,
          .chips = {u"<receipt>RE"_s},
          .pill = displayName(RentalStatus::active)}},
        {"a completed rental with a quotation",
         rentalCard(rental(RentalStatus::completed, {quotation})),
         rentalStatusShades(RentalStatus::completed).dark,
         {.title = u"Erika Muster"_s,
          .lines = rentalLines,
          .chips = {u"<description>AG"_s},
          .pill = displayName(RentalStatus::completed)}},
    };
    // The first case lists the invoice before the quotation yet expects AG before RE, so the chips
    // follow a fixed order and not that of the offers. An order confirmation alone gives no chip.
    // No case names a trailing icon, which means that these cards must have none beside the pill.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(partsOf(c.card), c.expected);
        // For rentals the pill uses the dark shade of the status, for bookings a named status
        // colour, so the expected colour is given per case.
        EXPECT_EQ(c.card.trailingColor, c.statusColor);
    }
}

// The accessible description reads the tags in their places, before the line they lead.
TEST(ListCards, AccessibilityReadsTagsWithTheirLines)
{
    CardListModel model;
    model.setRows({{u"e1"_s, equipmentCard(equipment(true, true, std::nullopt))}});
    const QModelIndex row = model.index(0);
    EXPECT_EQ(model.data(row, Qt::AccessibleTextRole).toString(), u"BG-07"_s);
    EXPECT_EQ(model.data(row, Qt::AccessibleDescriptionRole).toString(),
              u"Vermietbar, %1, Kettenbagger 20 t, %2, Homebase (Vorlin Recycling)"_s.arg(
                  displayName(EquipmentCategory::bagger), displayName(EquipmentStatus::verfuegbar)));
}

// One card of each kind in a list of its own, as the list pages centre it.
struct CardWindow {
    // Sets up a real window with a single row. The window is a member and takes its child widgets
    // with it when it goes, so the view pointer is good only as long as this object lives.
    explicit CardWindow(const CardSpec &card)
    {
        auto *layout = new QVBoxLayout(&window);
        // Without this the layout's default margins would take some of the width, and the body
        // would be narrower than the width a test asks for.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new CardListView;
        layout->addWidget(new NarrowBody(view));
        view->cardModel()->setRows({{u"id"_s, card}});
        window.show();
    }
    // Call this before reading any position: it resizes, lets the pending layout events run and
    // only then asks for the row's rectangle. Asked earlier, the view could still answer for the
    // previous width. The delegate computes the parts from that same rectangle.
    CardDelegate::Layout layoutAt(int width)
    {
        window.resize(width, 800);
        widgettest::settle();
        return view->cardDelegate()->layoutFor(view->cardModel()->card(0),
                                               view->visualRect(view->cardModel()->index(0)));
    }
    // Where the viewport drew this text; empty when it did not.
    QRectF drawnBox(const QString &text)
    {
        for (const auto &run : testsupport::drawnTextRuns(view->viewport()))
            if (run.text == text)
                return run.box;
        return {};
    }
    // Does nothing unless the environment variable names a directory, which is created when
    // needed. The booking at 600 is saved as card_booking_600.png. No check depends on the
    // picture.
    void shoot(const QString &name, int width)
    {
        const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            window.grab().save(dir + u"/card_%1_%2.png"_s.arg(name).arg(width));
    }

    QWidget window;
    CardListView *view;
};

// Within the rectangle, give or take the pixel a font's rounding may move a run.
bool inside(const QRectF &inner, const QRect &outer)
{
    return !inner.isEmpty() && QRectF(outer).adjusted(-1, -1, 1, 1).contains(inner);
}

TEST(ListCards, EachKindIsDrawnWhereItsLayoutPutsTheParts)
{
    // The long title and site name compete for width with the customer tag, the waste type and the
    // chevron, above all at 600. Short texts would fit anyway and prove little about how the
    // layout shares out the space.
    ContainerModel longName = container(ContainerOwnership::customer, false,
                                        siteNamed(u"Erweiterung Logistikzentrum Nordost, Bauabschnitt 3"_s),
                                        WasteType::gruenschnitt);
    longName.identifier = u"C-118 Abrollcontainer mit Deckel und Rampe"_s;
    struct Kind {
        const char *name;
        CardSpec card;
    } kinds[] = {
        {"equipment", equipmentCard(equipment(true, false, siteNamed(u"Neubau Nord"_s)))},
        {"container", containerCard(longName)},
        {"booking", bookingCard(booking(BookingStatus::accepted,
                                        {offerOf(DocumentType::quotation), offerOf(DocumentType::invoice)}))},
        {"rental", rentalCard(rental(RentalStatus::approved, {offerOf(DocumentType::invoice)}))},
    };
    for (const auto &kind : kinds) {
        CardWindow w(kind.card);
        // Both widths use the same window, so the second pass also shows that the layout follows a
        // resize and does not keep the positions of the wide card.
        for (const int width : {1280, 600}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(width));
            const CardDelegate::Layout layout = w.layoutAt(width);
            w.shoot(QString::fromLatin1(kind.name), width);
            // Read after layoutAt has settled the window, so that the row and the layout belong to
            // the same width.
            const QRect row = w.view->visualRect(w.view->cardModel()->index(0));
            const CardSpec &card = kind.card;

            // title, then its tags to the right of it on the same height
            ASSERT_EQ(layout.titleTags.size(), card.titleTags.size());
            for (qsizetype i = 0; i < layout.titleTags.size(); ++i) {
                const QRect tag = layout.titleTags.at(i);
                // QRect::right() is the last pixel inside the rectangle, so a tag directly beside
                // the title starts at right() + 1 and passes.
                EXPECT_GE(tag.left(), layout.title.right());
                EXPECT_EQ(tag.center().y(), layout.title.center().y());
                EXPECT_TRUE(inside(w.drawnBox(card.titleTags.at(i).text), tag));
            }
            // each line: its tags, then its symbol, then its text, left to right on one height
            ASSERT_EQ(layout.lines.size(), card.subtitles.size());
            for (qsizetype line = 0; line < layout.lines.size(); ++line) {
                const CardDelegate::Line &placed = layout.lines.at(line);
                // Carries the right edge of the part placed last. It starts at the title's left
                // edge, so nothing on a line may begin further left than the title, and each tag
                // and symbol moves it along for the next part.
                int x = layout.title.left();
                ASSERT_EQ(placed.tags.size(), card.subtitleTags.value(line).size());
                for (qsizetype i = 0; i < placed.tags.size(); ++i) {
                    EXPECT_GE(placed.tags.at(i).left(), x);
                    x = placed.tags.at(i).right();
                    EXPECT_TRUE(inside(w.drawnBox(card.subtitleTags.at(line).at(i).text), placed.tags.at(i)));
                }
                // Has to hold both ways: a symbol on the card needs a place, and a line without
                // one must not reserve an empty slot.
                EXPECT_EQ(!placed.icon.isEmpty(), !card.subtitleIcons.value(line).isEmpty());
                if (!placed.icon.isEmpty()) {
                    EXPECT_GE(placed.icon.left(), x);
                    x = placed.icon.right();
                    EXPECT_NEAR(placed.icon.center().y(), placed.text.center().y(), 1); // an odd line height
                }
                EXPECT_GE(placed.text.left(), x);
                // The order checks alone would pass for a text squeezed to almost nothing by its
                // tags, so a minimum width is asked for too.
                EXPECT_GT(placed.text.width(), 40); // the text keeps room of its own
                if (line > 0) {
                    // Compares with the line above, hence not for the first one; it keeps
                    // neighbouring lines from overlapping.
                    EXPECT_GE(placed.text.top(), layout.lines.at(line - 1).text.bottom());
                }
            }
            // the chips under the lines, their texts whole
            ASSERT_EQ(layout.chips.size(), card.chips.size());
            for (qsizetype i = 0; i < layout.chips.size(); ++i) {
                // Measured against the last line, as chips belong to the whole card. Cards without
                // chips, like the equipment and container ones, skip this loop.
                EXPECT_GT(layout.chips.at(i).top(), layout.lines.last().text.bottom());
                EXPECT_TRUE(inside(w.drawnBox(card.chips.at(i).text), layout.chips.at(i)));
            }
            // the pill or chevron at the end, clear of the text block and within the card
            EXPECT_FALSE(layout.trailing.isEmpty());
            // Keeps the trailing part at least 16 pixels in from the row's right edge at both
            // widths.
            EXPECT_LE(layout.trailing.right(), row.right() - 16);
            // Lines and title tags must both end before the trailing part starts; this is what
            // fails if a long text is given the full width of the card.
            for (const auto &placed : layout.lines)
                EXPECT_LT(placed.text.right(), layout.trailing.left());
            for (const auto &tag : layout.titleTags)
                EXPECT_LT(tag.right(), layout.trailing.left());
            // A chevron is a symbol with no text to look up, so only pills are searched for in the
            // drawing. The pill is centred on the whole row, however many lines the text block
            // has, with 2 pixels allowed for rounding.
            if (card.trailingPill) {
                EXPECT_TRUE(inside(w.drawnBox(card.trailingText), layout.trailing));
                EXPECT_NEAR(layout.trailing.center().y(), row.center().y(), 2);
            }
        }
    }
}

} // namespace
