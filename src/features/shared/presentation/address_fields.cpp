#include "features/shared/presentation/address_fields.h"

#include "core/map/location_picker_field.h"
#include "core/widgets/form/field_line.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString kPickLocation = u"Bitte wählen Sie einen Standort aus"_s;

TextFormField *required(TextFormField *field)
{
    field->setValidators({requiredValidator()});
    return field;
}

TextFormField *text(const QString &key, const QString &label, const QString &icon = {},
                    Qt::InputMethodHints hints = Qt::ImhNone)
{
    return new TextFormField(key, {.label = label, .prefixIcon = icon, .inputHints = hints});
}

} // namespace

void requirePosition(LocationPickerField *field)
{
    field->setValidator(
        [](const LocationPickerField::Value &value) { return value ? QString() : kPickLocation; });
}

AddressFields::AddressFields(Form *form, MapSettings settings, AddressFieldsOptions options,
                             std::optional<GeoPoint> position)
    : m_form(form), m_options(std::move(options))
{
    QVBoxLayout *column = form->column();
    const QString &streetIcon = m_options.streetIcon;
    column->addWidget(heading(m_options.heading, m_options.weight));
    auto *postalCode = required(text(u"postalCode"_s, u"PLZ"_s, {}, Qt::ImhDigitsOnly));
    auto *city = required(text(u"city"_s, u"Stadt"_s));
    if (m_options.ownAddress) {
        QHBoxLayout *streetLine = fieldLine(form);
        inLine(form, streetLine, required(text(u"street"_s, u"Straße"_s, streetIcon)));
        inLine(form, streetLine, text(u"houseNumber"_s, u"Hausnummer"_s), 0, 100);
        QHBoxLayout *cityLine = fieldLine(form);
        inLine(form, cityLine, postalCode, 0, 120);
        inLine(form, cityLine, city);
    } else {
        form->add(required(text(u"street"_s, u"Straße"_s, streetIcon)));
        QHBoxLayout *cityLine = fieldLine(form);
        inLine(form, cityLine, postalCode, 1);
        inLine(form, cityLine, city, 2);
    }
    form->add(text(u"ortsteil"_s, u"Ortsteil"_s, m_options.ortsteilIcon));
    if (m_options.ownAddress) {
        column->addWidget(heading(u"Geografie"_s, m_options.weight, u"titleSmall"_s));
        form->add(text(u"country"_s, u"Land"_s));
        QHBoxLayout *regionLine = fieldLine(form);
        inLine(form, regionLine, text(u"bundesland"_s, u"Bundesland"_s));
        inLine(form, regionLine, text(u"regierungsbezirk"_s, u"Regierungsbezirk"_s));
        form->add(text(u"kreis"_s, u"Kreis"_s));
    }

    m_location = new LocationPickerField(std::move(settings));
    if (position && (!m_options.zeroIsNoPosition || position->latitude != 0 || position->longitude != 0))
        m_location->setValue(*position);
    requirePosition(m_location);
    column->addWidget(m_location);
}

void AddressFields::fill(const Address &address, bool withHouseNumber)
{
    QString street = address.street;
    if (!m_options.ownAddress && withHouseNumber && address.houseNumber && !address.houseNumber->isEmpty())
        street += u' ' + *address.houseNumber;
    m_form->setValue(u"street"_s, street);
    if (m_options.ownAddress)
        m_form->setValue(u"houseNumber"_s, address.houseNumber.value_or(QString()));
    m_form->setValue(u"postalCode"_s, address.postalCode);
    m_form->setValue(u"city"_s, address.city);
    m_form->setValue(u"ortsteil"_s, address.ortsteil);
    if (m_options.ownAddress) {
        m_form->setValue(u"country"_s, address.country.value_or(QString()));
        m_form->setValue(u"bundesland"_s, address.bundesland.value_or(QString()));
        m_form->setValue(u"regierungsbezirk"_s, address.regierungsbezirk.value_or(QString()));
        m_form->setValue(u"kreis"_s, address.kreis.value_or(QString()));
    }
    const bool located = !m_options.zeroIsNoPosition || address.latitude != 0 || address.longitude != 0;
    m_location->setValue(located ? LocationPickerField::Value(GeoPoint{address.latitude, address.longitude})
                                 : std::nullopt);
}

Address AddressFields::read() const
{
    const auto trimmed = [this](const QString &key) { return m_form->value(key).toString().trimmed(); };
    const auto optional = [&trimmed](const QString &key) -> std::optional<QString> {
        const QString value = trimmed(key);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    const GeoPoint position = m_location->value().value_or(GeoPoint{});
    Address address{
        .street = trimmed(u"street"_s),
        .houseNumber = std::nullopt,
        .postalCode = trimmed(u"postalCode"_s),
        .city = trimmed(u"city"_s),
        .ortsteil = trimmed(u"ortsteil"_s),
        .latitude = position.latitude,
        .longitude = position.longitude,
        .country = std::nullopt,
        .bundesland = std::nullopt,
        .regierungsbezirk = std::nullopt,
        .kreis = std::nullopt,
    };
    if (m_options.ownAddress) {
        address.houseNumber = optional(u"houseNumber"_s);
        address.country = optional(u"country"_s);
        address.bundesland = optional(u"bundesland"_s);
        address.regierungsbezirk = optional(u"regierungsbezirk"_s);
        address.kreis = optional(u"kreis"_s);
    }
    return address;
}

bool AddressFields::validate(QWidget *noticeOn) const
{
    const bool fieldsValid = m_form->validate();
    const bool located = m_location->validate();
    if (fieldsValid && !located && noticeOn)
        Notices::show(noticeOn, kPickLocation);
    return fieldsValid && located;
}
