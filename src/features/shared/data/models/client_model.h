#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_fields.h"
#include "features/shared/data/models/address.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A company or private person the firm works for: one record of the clients collection.
// Read leniently: a missing or mistyped key never fails, it gives the empty text, 0, false or
// an absent value. Compared by all fields, the address first.
struct ClientModel : Address {
    QString id;
    QString name;
    QString companyName;
    bool isCompany = false;
    QString phone;
    QString email;
    std::optional<QString> fax;
    std::optional<QString> website;
    std::optional<QString> lexwareContactId;
    std::optional<QString> invoiceNinjaClientId;
    std::optional<int> zaehler;
    std::optional<int> debitorNr;
    std::optional<QString> erzeugernummer;
    std::optional<Versandart> versandart;
    std::optional<PriceGroup> priceGroup;
    std::optional<PaymentMethod> paymentMethod;
    std::optional<BillingCycle> billingCycle;
    std::optional<int> paymentTermDays;
    std::optional<PaymentMethod> remunerationMethod;
    std::optional<int> remunerationTermDays;
    std::optional<QString> vatId;
    std::optional<QString> taxNumber;
    std::optional<double> openBalance;
    std::optional<QString> iban;
    std::optional<QString> bic;
    std::optional<QString> bankName;
    std::optional<QString> accountHolder;
    bool sepaMandat = false;
    std::optional<QString> sepaMandatReference;
    std::optional<QDateTime> sepaMandatDate;
    std::optional<QString> sepaMandatNotes;
    QDateTime created;
    QDateTime updated;

    static ClientModel fromRecord(const pb::RecordModel &record);
    // Every key but id, created and updated; null for an absent value, enumerations as wire strings.
    // The form's body plus the keys only other programs write.
    QJsonObject toJson() const;

    // The company name for a company that has one, else the name.
    QString displayName() const;
    bool hasBankDetails() const;
    bool hasTaxInfo() const;

    bool operator==(const ClientModel &) const = default;
};

// The values of one save from the client form or a quick sheet, as the caller passes them:
// nothing is trimmed or converted here. The first eleven are what every caller gives (the quick
// sheet of the booking form gives only these); everything else is absent unless set.
// Enumerations come as their wire strings, the mandate date as an ISO-8601 text.
struct ClientFormValues {
    QString name{};
    std::optional<QString> companyName{};
    bool isCompany = false;
    QString street{};
    QString postalCode{};
    QString city{};
    QString ortsteil{};
    double latitude = 0;
    double longitude = 0;
    std::optional<QString> phone{};
    std::optional<QString> email{};

    std::optional<QString> houseNumber{};
    std::optional<QString> fax{};
    std::optional<QString> website{};
    std::optional<QString> country{};
    std::optional<QString> bundesland{};
    std::optional<QString> regierungsbezirk{};
    std::optional<QString> kreis{};
    std::optional<QString> versandart{};
    std::optional<QString> priceGroup{};
    std::optional<QString> paymentMethod{};
    std::optional<QString> billingCycle{};
    std::optional<int> paymentTermDays{};
    std::optional<QString> remunerationMethod{};
    std::optional<int> remunerationTermDays{};
    std::optional<QString> vatId{};
    std::optional<QString> taxNumber{};
    std::optional<double> openBalance{};
    std::optional<QString> iban{};
    std::optional<QString> bic{};
    std::optional<QString> bankName{};
    std::optional<QString> accountHolder{};
    bool sepaMandat = false;
    std::optional<QString> sepaMandatReference{};
    std::optional<QString> sepaMandatDate{};
    std::optional<QString> sepaMandatNotes{};
};

// The body of a create or an update: always the same 36 keys, null for an absent value. The keys
// that only other programs write (Lexware, invoicing, counters) are left out, so an update keeps them.
QJsonObject clientFormBody(const ClientFormValues &values);
