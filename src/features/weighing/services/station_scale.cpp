/*
 * Takes one scale reading: the stored settings give address and port, the service gives the
 * weight. An exception from either step ends as text in failure.
 */
#include "features/weighing/services/station_scale.h"

#include "core/services/scale_service.h"
#include "core/state/cubit.h"
#include "features/settings/data/repositories/app_settings_repository.h"

#include <exception>

// Both pointers come by value, so the coroutine holds its own share of each service while it is
// suspended.
QCoro::Task<StationScaleReading> readStationScale(std::shared_ptr<AppSettingsRepository> settings,
                                                  std::shared_ptr<ScaleService> scale)
{
    StationScaleReading result;
    try {
        const AppSettingsModel stored = co_await settings->getOrCreate();
        const ScaleReading reading = co_await scale->readWeight(stored.scaleIp, stored.scalePort);
        result.tons = reading.grossTons();
    } catch (const ScaleException &error) {
        result.failure = error.message();
    } catch (const ScaleFormatError &error) {
        result.failure = error.message();
    } catch (...) {
        result.failure = refusalText(std::current_exception());
    }
    co_return result;
}
