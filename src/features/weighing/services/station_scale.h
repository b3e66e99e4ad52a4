#pragma once
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppSettingsRepository;
class ScaleService;

// One reading of the station's scale at the address the settings hold: the gross weight in
// tonnes, or the German text of why there is none. Never throws.
struct StationScaleReading {
    std::optional<double> tons;
    QString failure;
};
QCoro::Task<StationScaleReading> readStationScale(std::shared_ptr<AppSettingsRepository> settings,
                                                  std::shared_ptr<ScaleService> scale);
