/*
 * Runs the settings page's operations as coroutines and publishes their progress as one state
 * variant. Each operation turns back while busy() holds, enters its own in-progress state before
 * the first co_await and ends in a result or error state. m_settings keeps the last record read or
 * saved. Saving and testing return without a state change until a load has filled it, so
 * loadSettings() has to succeed first.
 */
#include "features/settings/presentation/cubits/settings_cubit.h"

#include "core/services/scale_service.h"
#include "features/settings/data/repositories/app_settings_repository.h"

#include "core/utils/validators.h"

#include <QLocale>

using namespace Qt::StringLiterals;

std::optional<QString> scalePortCheck(const QString &text)
{
    if (auto required = requiredCheck(text))
        return required;
    bool isNumber = false;
    // Only tells "not a number" from "out of range": "abc" stops here, while "70000" parses and
    // gets the range message below.
    QLocale::c().toDouble(text.trimmed(), &isNumber);
    if (!isNumber)
        return u"Ungültige Portnummer"_s;
    const auto port = scalePortNumber(text);
    if (!port || *port < 1 || *port > 65535)
        return u"Port muss zwischen 1 und 65535 liegen"_s;
    return std::nullopt;
}

SettingsCubit::SettingsCubit(std::shared_ptr<AppSettingsRepository> repository,
                             std::shared_ptr<ScaleService> scale)
    : Cubit<SettingsState>(SettingsInitial{}), m_repository(std::move(repository)), m_scale(std::move(scale))
{
}

bool SettingsCubit::busy() const
{
    // Every in-progress state must be listed here; one left out would let a second operation start
    // beside it.
    return std::holds_alternative<SettingsLoading>(state()) ||
           std::holds_alternative<SettingsSaving>(state()) ||
           std::holds_alternative<SettingsTestingConnection>(state());
}

QCoro::Task<> SettingsCubit::loadSettings()
{
    if (busy())
        co_return;
    const auto self = shared_from_this(); // the page may close while we wait
    // Set before the first suspension, so that a second call already finds busy() true.
    setState(SettingsLoading{});
    try {
        auto settings = co_await m_repository->getOrCreate();
        // Copied before the move below empties the local. A failed read never gets here, so the
        // error state still carries the older record.
        m_settings = settings;
        setState(SettingsLoaded{std::move(settings)});
    } catch (const std::exception &error) {
        setState(SettingsError{QString::fromUtf8(error.what()), m_settings});
    }
}

QCoro::Task<> SettingsCubit::saveSettings(AppSettingsFormValues values)
{
    if (!m_settings || busy())
        co_return;
    const auto self = shared_from_this();
    const AppSettingsModel before = *m_settings;
    setState(SettingsSaving{before});
    try {
        auto saved = co_await m_repository->updateSettings(before.id, appSettingsFormBody(values));
        m_settings = saved;
        setState(SettingsSaved{std::move(saved)});
    } catch (const std::exception &error) {
        // m_settings was not touched, so the next attempt works on the same record.
        setState(SettingsError{QString::fromUtf8(error.what()), before});
    }
}

QCoro::Task<> SettingsCubit::testScaleConnection(QString host, int port)
{
    if (!m_settings || busy())
        co_return;
    const auto self = shared_from_this();
    const AppSettingsModel settings = *m_settings;
    setState(SettingsTestingConnection{settings});
    const QString address = host.trimmed();
    try {
        const auto reading = co_await m_scale->readWeight(address, port);
        const double tons = reading.grossTons();
        // The comma replaces the dot in the number alone, so the dots of an address stay: 12.5
        // becomes "12,500 t".
        const QString message = address + u':' + QString::number(port) + u" · Fahrzeuggewicht: "_s +
                                QString::number(tons, 'f', 3).replace(u'.', u',') + u" t · stabil"_s;
        setState(SettingsConnectionResult{settings, true, message});
    } catch (const ScaleException &error) {
        // A failed reading is a result with success false, not a SettingsError, and m_settings
        // stays as it was.
        setState(SettingsConnectionResult{settings, false, error.message()});
    } catch (const std::exception &error) {
        setState(SettingsConnectionResult{settings, false, QString::fromUtf8(error.what())});
    }
}
