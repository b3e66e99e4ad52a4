#pragma once
// The address and position part that the client, site, booking and rental forms share.
#include "core/map/geo_point.h"
#include "core/map/map_settings.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/heading.h"
#include "features/shared/data/models/address.h"

#include <QString>
#include <optional>

class LocationPickerField;
class QWidget;

struct AddressFieldsOptions {
    QString heading{};
    HeadingWeight weight = HeadingWeight::Plain; // the geography's heading too
    // A client's or a site's own address, with the house number beside the street and the
    // geography (country, state, region, district) under the city; otherwise a delivery place.
    bool ownAddress = false;
    QString streetIcon{};
    QString ortsteilIcon{};
    // Latitude and longitude 0 stand for no position (the booking's rule); elsewhere they are one.
    bool zeroIsNoPosition = false;
};

// One bound group of a form: its fields at the end of the form's column, bound to an Address
// (street, houseNumber, postalCode, city, ortsteil, country, bundesland, regierungsbezirk, kreis
// are the fields' names), with the position picker under them. Street, postal code, city and the
// position are required.
class AddressFields
{
public:
    AddressFields() = default;
    AddressFields(Form *form, MapSettings settings, AddressFieldsOptions options,
                  std::optional<GeoPoint> position, const Address &start);
    // The same for a form that hands its start values in its map under the fields' names.
    AddressFields(Form *form, MapSettings settings, AddressFieldsOptions options,
                  std::optional<GeoPoint> position);

    LocationPickerField *location() const { return m_location; }

    // Takes over a stored address as if the user had entered it, the position too. A delivery
    // place gets the house number after the street when `withHouseNumber` (a client's, not a
    // site's); an own address gets each of its fields, an absent one as the empty text.
    void fill(const Address &address, bool withHouseNumber = true);

    // The address as the fields hold it now: texts trimmed, an empty optional one absent (only an
    // own address has those), the position as chosen or 0 and 0.
    Address read() const;

    // Runs the form's checks and the position's, each showing its message under its field; true
    // when all pass. With `noticeOn`, a missing position beside fields that pass is also told there.
    bool validate(QWidget *noticeOn = nullptr) const;

private:
    FormBinding<Address> m_fields;
    LocationPickerField *m_location = nullptr;
    AddressFieldsOptions m_options;
};

// Makes the position required with the forms' one message.
void requirePosition(LocationPickerField *field);

// A delivery place's address (a booking's, a rental's): street, postal code, city, part of town and
// the position, nothing else.
template <class Place> Address placeAddress(const Place &place)
{
    Address address;
    address.street = place.street;
    address.postalCode = place.postalCode;
    address.city = place.city;
    address.ortsteil = place.ortsteil;
    address.latitude = place.latitude;
    address.longitude = place.longitude;
    return address;
}

// The address into a form's values struct, which names its fields as the address does.
template <class Values> void putAddress(Values &values, const Address &address)
{
    values.street = address.street;
    values.postalCode = address.postalCode;
    values.city = address.city;
    values.ortsteil = address.ortsteil;
    values.latitude = address.latitude;
    values.longitude = address.longitude;
    if constexpr (requires { values.houseNumber; }) {
        values.houseNumber = address.houseNumber;
        values.country = address.country;
        values.bundesland = address.bundesland;
        values.regierungsbezirk = address.regierungsbezirk;
        values.kreis = address.kreis;
    }
}
