/*
 * Puts an address group and a map position into a form, and moves an Address in and out of them.
 * The constructor picks one of two layouts by ownAddress: separate house number and geography
 * fields, or a short form whose street field also holds the number. Text goes through m_fields and
 * the coordinates through m_location, so fill, read and validate each have to serve both. The
 * short layout shapes fill and read too, which must agree with the fields placed.
 */
#include "features/shared/presentation/address_fields.h"

#include "core/map/location_picker_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/notices.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString kPickLocation = u"Bitte wählen Sie einen Standort aus"_s;

// The address a form that still hands its start values in its map gives under the group's names.
Address addressOfMap(const QVariantMap &map)
{
    // Keeps a missing key apart from an empty entry: the first gives nullopt, the second an empty
    // text. Coordinates are not taken from the map; the constructor receives the position
    // separately.
    const auto optional = [&map](const QString &name) -> std::optional<QString> {
        return map.contains(name) ? std::optional<QString>(map.value(name).toString()) : std::nullopt;
    };
    return Address{.street = map.value(u"street"_s).toString(),
                   .houseNumber = optional(u"houseNumber"_s),
                   .postalCode = map.value(u"postalCode"_s).toString(),
                   .city = map.value(u"city"_s).toString(),
                   .ortsteil = map.value(u"ortsteil"_s).toString(),
                   .country = optional(u"country"_s),
                   .bundesland = optional(u"bundesland"_s),
                   .regierungsbezirk = optional(u"regierungsbezirk"_s),
                   .kreis = optional(u"kreis"_s)};
}

} // namespace

// An empty text from the validator means no error, so a chosen position passes and an unset one
// yields the message.
void requirePosition(LocationPickerField *field)
{
    field->setValidator(
        [](const LocationPickerField::Value &value) { return value ? QString() : kPickLocation; });
}

AddressFields::AddressFields(Form *form, MapSettings settings, AddressFieldsOptions options,
                             std::optional<GeoPoint> position)
    : AddressFields(form, std::move(settings), std::move(options), position,
                    addressOfMap(form->initialValue()))
{
}

// The options are moved into m_options, so the body must read them from there and not from the
// parameter.
AddressFields::AddressFields(Form *form, MapSettings settings, AddressFieldsOptions options,
                             std::optional<GeoPoint> position, const Address &start)
    : m_fields(form, start), m_options(std::move(options))
{
    using A = Address;
    const auto text = [](auto member, const QString &name, const QString &label, const QString &icon = {},
                         Qt::InputMethodHints hints = Qt::ImhNone) {
        return textField(member, name, {.label = label, .prefixIcon = icon, .inputHints = hints});
    };
    // Street, postcode and city are built before the branch because both layouts place them, with
    // the same required check.
    const auto street =
        text(&A::street, u"street"_s, u"Straße"_s, m_options.streetIcon).check(requiredValidator());
    const auto postalCode =
        text(&A::postalCode, u"postalCode"_s, u"PLZ"_s, {}, Qt::ImhDigitsOnly).check(requiredValidator());
    const auto city = text(&A::city, u"city"_s, u"Stadt"_s).check(requiredValidator());
    const auto ortsteil = text(&A::ortsteil, u"ortsteil"_s, u"Ortsteil"_s, m_options.ortsteilIcon);
    if (m_options.ownAddress) {
        m_fields.place({
            heading(m_options.heading, m_options.weight),
            sideBySide(
                {FormItem<A>(street), text(&A::houseNumber, u"houseNumber"_s, u"Hausnummer"_s).width(100)}),
            sideBySide({FormItem<A>(postalCode).width(120), FormItem<A>(city)}),
            ortsteil,
            heading(u"Geografie"_s, m_options.weight, u"titleSmall"_s),
            text(&A::country, u"country"_s, u"Land"_s),
            sideBySide({text(&A::bundesland, u"bundesland"_s, u"Bundesland"_s),
                        text(&A::regierungsbezirk, u"regierungsbezirk"_s, u"Regierungsbezirk"_s)}),
            text(&A::kreis, u"kreis"_s, u"Kreis"_s),
        });
    } else {
        m_fields.place({
            heading(m_options.heading, m_options.weight),
            street,
            sideBySide({FormItem<A>(postalCode).stretch(1), FormItem<A>(city).stretch(2)}),
            ortsteil,
        });
    }

    m_location = new LocationPickerField(std::move(settings));
    // With zeroIsNoPosition, 0/0 leaves the picker empty, so validation asks for a location. Both
    // must be 0: latitude 0 with longitude 7.5 is still a position.
    if (position && (!m_options.zeroIsNoPosition || position->latitude != 0 || position->longitude != 0))
        m_location->setValue(*position);
    requirePosition(m_location);
    form->column()->addWidget(m_location);
}

void AddressFields::fill(const Address &address, bool withHouseNumber)
{
    Address shown = address;
    // The short layout has no house number field, so "Hauptstraße" and "12" are shown as
    // "Hauptstraße 12". Only the copy changes, but read() later returns the joined text as the
    // street.
    if (!m_options.ownAddress && withHouseNumber && address.houseNumber && !address.houseNumber->isEmpty())
        shown.street += u' ' + *address.houseNumber;
    m_fields.fill(shown);
    const bool located = !m_options.zeroIsNoPosition || address.latitude != 0 || address.longitude != 0;
    m_location->setValue(located ? LocationPickerField::Value(GeoPoint{address.latitude, address.longitude})
                                 : std::nullopt);
}

Address AddressFields::read() const
{
    Address address = m_fields.read();
    if (!m_options.ownAddress) {
        // The short layout has no inputs for these, so they are reported absent whatever the start
        // address held.
        address.houseNumber = std::nullopt;
        address.country = address.bundesland = address.regierungsbezirk = address.kreis = std::nullopt;
    }
    // An empty picker falls back to a default GeoPoint and raises no error, so call validate()
    // first where a position is required.
    const GeoPoint position = m_location->value().value_or(GeoPoint{});
    address.latitude = position.latitude;
    address.longitude = position.longitude;
    return address;
}

bool AddressFields::validate(QWidget *noticeOn) const
{
    // Both checks run before their results are combined; joining the calls with && would skip the
    // picker whenever a text field fails, and its error would not show.
    const bool fieldsValid = m_fields.form()->validate();
    const bool located = m_location->validate();
    // The notice appears only when the location is the sole problem and a widget was given to show
    // it on.
    if (fieldsValid && !located && noticeOn)
        Notices::show(noticeOn, kPickLocation);
    return fieldsValid && located;
}
