#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_fields.h"
#include "features/shared/data/models/address.h"
#include "features/shared/data/models/client_model.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A building site or a plain delivery address: one record of construction_sites. Read
// leniently like every record model; the client and the responsible user's name are there only
// when the read asked for their expansion.
struct ConstructionSiteModel : Address {
    QString id;
    QString nickname;
    QString clientId;
    std::optional<ClientModel> client;
    std::optional<QDateTime> plannedStart;
    std::optional<QDateTime> plannedEnd;
    ConstructionSiteStatus status = ConstructionSiteStatus::geplant;
    SiteType siteType = SiteType::baustelle;
    std::optional<QString> responsibleUserId;
    std::optional<QString> responsibleUserName;
    QString notes;
    QDateTime created;
    QDateTime updated;

    static ConstructionSiteModel fromRecord(const pb::RecordModel &record);
    // The record keys; planned dates and the responsible user only when present. The body of
    // an update that changes nothing.
    QJsonObject toJson() const;

    // Whole days from planned start to planned end, cut towards zero; absent without both.
    std::optional<int> durationDays() const;

    bool operator==(const ConstructionSiteModel &other) const;
};

// The values of one save. Absent optionals send null (texts) or no key (dates, responsible user).
struct ConstructionSiteInput {
    QString nickname{};
    QString clientId{};
    QString street{};
    QString postalCode{};
    QString city{};
    QString ortsteil{};
    double latitude = 0;
    double longitude = 0;
    QString status = QStringLiteral("geplant"); // wire string
    std::optional<QDate> plannedStart{};
    std::optional<QDate> plannedEnd{};
    // The stored site had the date and the user emptied it: sent as "" so the server drops it.
    bool plannedStartCleared = false;
    bool plannedEndCleared = false;
    std::optional<QString> responsibleUserId{};
    std::optional<QString> houseNumber{};
    std::optional<QString> country{};
    std::optional<QString> bundesland{};
    std::optional<QString> regierungsbezirk{};
    std::optional<QString> kreis{};
    std::optional<QString> siteType{}; // wire string
    std::optional<QString> notes{};
};

// The record body of a save. A new site without a type is a "baustelle"; an update sends the type
// as given.
QJsonObject constructionSiteBody(const ConstructionSiteInput &input, bool creating);

// Whole days between two moments: microseconds / 86,400,000,000, cut towards zero.
int wholeDaysBetween(const QDateTime &from, const QDateTime &to);

// "yyyy-MM-dd" of the date-time as it stands (its own zone, no conversion): what a planned date
// is written as.
QString plannedDateText(const QDateTime &moment);
