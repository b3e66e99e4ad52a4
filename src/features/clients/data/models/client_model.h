#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_fields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A company or private person the firm works for: one record of the clients collection.
// Read leniently: a missing or mistyped key never fails, it gives the empty text, 0, false or
// an absent value. Compared by all fields in declaration order.
struct ClientModel {
    QString id;
    QString name;
    QString companyName;
    bool isCompany = false;
    QString street;
    std::optional<QString> houseNumber;
    QString postalCode;
    QString city;
    QString ortsteil;
    double latitude = 0;
    double longitude = 0;
    QString phone;
    QString email;
    std::optional<QString> fax;
    std::optional<QString> website;
    std::optional<QString> lexwareContactId;
    std::optional<QString> invoiceNinjaClientId;
    std::optional<QString> country;
    std::optional<QString> bundesland;
    std::optional<QString> regierungsbezirk;
    std::optional<QString> kreis;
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
    QJsonObject toJson() const;

    // The company name for a company that has one, else the name.
    QString displayName() const;
    // "S N, P O C": street, house number, postal code, part of town and city; nothing trimmed.
    QString fullAddress() const;
    bool hasBankDetails() const;
    bool hasTaxInfo() const;

    bool operator==(const ClientModel &) const = default;
};

// The address rule shared by clients and construction sites.
QString joinFullAddress(const QString &street, const std::optional<QString> &houseNumber,
                        const QString &postalCode, const QString &ortsteil, const QString &city);

