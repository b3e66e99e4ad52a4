#pragma once
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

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
