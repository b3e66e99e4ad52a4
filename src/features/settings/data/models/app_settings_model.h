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
    // The two writable keys, scale_ip and scale_port.
    QJsonObject toJson() const;

    bool operator==(const AppSettingsModel &) const = default;
};

// The port field read as a whole number (surrounding space ignored); none when it is not one.
std::optional<int> scalePortNumber(const QString &text);
// The port field as a whole number; 1234 when it is none (the form's checks rule that out).
int scalePortValue(const QString &text);
// What the settings form saves: scale_ip trimmed, scale_port as a whole number.
QJsonObject scaleSettingsValues(const QString &scaleIp, const QString &scalePort);
