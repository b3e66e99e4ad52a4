#pragma once
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The installation-wide settings: the one record of app_settings.
struct AppSettingsModel {
    QString id;
    QString scaleIp;
    int scalePort = 0;
    QDateTime created;
    QDateTime updated;

    // Throws std::invalid_argument when created or updated is missing or unreadable.
    static AppSettingsModel fromRecord(const pb::RecordModel &record);
    // The form's body of these settings.
    QJsonObject toJson() const;

    bool operator==(const AppSettingsModel &) const = default;
};

// What the settings form saves.
struct AppSettingsFormValues {
    QString scaleIp{};
    int scalePort = 0;
    bool operator==(const AppSettingsFormValues &) const = default;
};

// The two writable keys, scale_ip and scale_port.
QJsonObject appSettingsFormBody(const AppSettingsFormValues &values);

// The port field read as a whole number (surrounding space ignored); none when it is not one.
std::optional<int> scalePortNumber(const QString &text);
// The port field as a whole number; 1234 when it is none (the form's checks rule that out).
int scalePortValue(const QString &text);
// What the settings form saves of its fields: the address trimmed, the port as a whole number.
AppSettingsFormValues scaleSettingsValues(const QString &scaleIp, const QString &scalePort);
