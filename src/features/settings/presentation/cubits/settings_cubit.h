#pragma once
#include "core/state/cubit.h"
#include "features/settings/data/models/app_settings_model.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class AppSettingsRepository;
class ScaleService;

struct SettingsInitial {
    bool operator==(const SettingsInitial &) const = default;
};
struct SettingsLoading {
    bool operator==(const SettingsLoading &) const = default;
};
struct SettingsLoaded {
    AppSettingsModel settings;
    bool operator==(const SettingsLoaded &) const = default;
};
// Carries the settings as they were before the save.
struct SettingsSaving {
    AppSettingsModel settings;
    bool operator==(const SettingsSaving &) const = default;
};
// Carries the record as the server returned it.
struct SettingsSaved {
    AppSettingsModel settings;
    bool operator==(const SettingsSaved &) const = default;
};
// The last settings read, none when no read ever succeeded.
struct SettingsError {
    QString message;
    std::optional<AppSettingsModel> settings;
    bool operator==(const SettingsError &) const = default;
};
struct SettingsTestingConnection {
    AppSettingsModel settings;
    bool operator==(const SettingsTestingConnection &) const = default;
};
struct SettingsConnectionResult {
    AppSettingsModel settings;
    bool success = false;
    QString message;
    bool operator==(const SettingsConnectionResult &) const = default;
};

using SettingsState =
    std::variant<SettingsInitial, SettingsLoading, SettingsLoaded, SettingsSaving, SettingsSaved,
                 SettingsError, SettingsTestingConnection, SettingsConnectionResult>;

// The checks of the port field, the first failing one gives its message: "Pflichtfeld",
// "Ungültige Portnummer" (no number, decimals allowed), "Port muss zwischen 1 und 65535 liegen".
std::optional<QString> scalePortCheck(const QString &text);

// The scale address of the installation: reading, saving and trying it. One operation at a time;
// a call while another runs is ignored. No operation fails to its caller.
class SettingsCubit : public Cubit<SettingsState>
{
    Q_OBJECT
public:
    SettingsCubit(std::shared_ptr<AppSettingsRepository> repository, std::shared_ptr<ScaleService> scale);

    QCoro::Task<> loadSettings();
    QCoro::Task<> saveSettings(AppSettingsFormValues values);
    // Reads the scale once at host (trimmed) and port; stores nothing.
    QCoro::Task<> testScaleConnection(QString host, int port);

    bool busy() const;

private:
    std::shared_ptr<AppSettingsRepository> m_repository;
    std::shared_ptr<ScaleService> m_scale;
    std::optional<AppSettingsModel> m_settings; // the last read or saved
};
