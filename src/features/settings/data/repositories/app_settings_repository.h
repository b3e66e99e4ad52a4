#pragma once
#include "core/config/installation_settings.h"
#include "core/pocketbase/repository_base.h"
#include "features/settings/data/models/app_settings_model.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

// The server gave no answer in time.
class SettingsTimeoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Data access on app_settings, which holds one record. Keeps the session's record-server client
// and the default scale address; no work at construction, nothing cached.
class AppSettingsRepository : public RepositoryBase
{
public:
    // How long a read waits for the server before it gives up.
    static constexpr int kReadTimeoutMs = 10000;

    // The default scale address is the installation's (start-up hands it in).
    explicit AppSettingsRepository(
        pb::PbClient &pb, QString defaultScaleHost = InstallationSettings::fromBuild().defaultScaleHost,
        int defaultScalePort = InstallationSettings::fromBuild().defaultScalePort,
        int readTimeoutMs = kReadTimeoutMs);

    // The first record, or none for an empty collection; throws SettingsTimeoutError when the
    // server has not answered within the read limit.
    QCoro::Task<std::optional<AppSettingsModel>> getSettings() const;
    // Two stations finding the collection empty at once both create; the server keeps one record
    // and refuses the other create, whose station then reads the record that was kept.
    QCoro::Task<AppSettingsModel> getOrCreate() const;
    QCoro::Task<AppSettingsModel> createSettings(QJsonObject body) const;
    QCoro::Task<AppSettingsModel> updateSettings(QString id, QJsonObject body) const;

private:
    QString m_defaultScaleHost;
    int m_defaultScalePort;
    int m_readTimeoutMs;
};
