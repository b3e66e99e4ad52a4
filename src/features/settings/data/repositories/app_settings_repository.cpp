/*
 * Reads and writes the settings record and puts a time limit on reading. getSettings starts a list
 * request and a timer that share one ListRace; the first to end settles it, and the waiting
 * coroutine then examines the outcome. getOrCreate reads, creates the defaults when nothing is
 * there, and reads again when the create is refused. Creating and updating do not use this timer.
 */
#include "features/settings/data/repositories/app_settings_repository.h"

#include "core/state/launch.h"

#include <QObject>
#include <QTimer>
#include <exception>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace
{

const QString settingsCollection = u"app_settings"_s;

// The outcome of a list request racing a timer: whichever comes first settles it, and the request
// that loses keeps this alive through its own reference until it ends.
class ListRace : public QObject
{
    Q_OBJECT
public:
    // settled is set before the signal, so a second call, from the slower side or from a slot,
    // does nothing. Stopping the timer keeps timedOut false once the request has won.
    void settle()
    {
        if (settled)
            return;
        settled = true;
        timer.stop();
        Q_EMIT finished();
    }

    bool settled = false;
    bool timedOut = false;
    // A request that ends after the timeout still writes here, but getSettings looks at it only
    // after ruling out timedOut and error.
    std::optional<pb::ListResult> result;
    std::exception_ptr error;
    QTimer timer;

Q_SIGNALS:
    void finished();
};

// Takes both parameters by value, because it can outlive getSettings after a timeout. A failure is
// stored in the race for getSettings to rethrow.
QCoro::Task<> fetchFirstPage(std::shared_ptr<ListRace> race, pb::RecordService service)
{
    try {
        auto page = co_await service.getList(1, 1);
        race->result = std::move(page);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settle();
}

} // namespace

AppSettingsRepository::AppSettingsRepository(pb::PbClient &pb, QString defaultScaleHost, int defaultScalePort,
                                             int readTimeoutMs)
    : RepositoryBase(pb), m_defaultScaleHost(std::move(defaultScaleHost)),
      m_defaultScalePort(defaultScalePort), m_readTimeoutMs(readTimeoutMs)
{
}

QCoro::Task<std::optional<AppSettingsModel>> AppSettingsRepository::getSettings() const
{
    auto race = std::make_shared<ListRace>();
    race->timer.setSingleShot(true);
    race->timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    // The lambda holds a raw pointer because a shared one would make the race own itself through
    // its timer's connection and never be freed.
    QObject::connect(&race->timer, &QTimer::timeout, race.get(), [raw = race.get()] {
        raw->timedOut = true;
        raw->settle();
    });
    race->timer.start(m_readTimeoutMs);
    launch(fetchFirstPage(race, pb().collection(settingsCollection)));
    // The request may already have ended inside launch(); finished would then be past, and waiting
    // for it would not return.
    if (!race->settled)
        co_await qCoro(race.get(), &ListRace::finished);

    // Dividing by 1000.0 keeps fractions: 10000 ms reads 10 seconds, 2500 ms reads 2.5.
    if (race->timedOut)
        throw SettingsTimeoutError(
            QStringLiteral("Zeitüberschreitung: keine Antwort vom Server nach %1 Sekunden")
                .arg(m_readTimeoutMs / 1000.0)
                .toStdString());
    if (race->error)
        std::rethrow_exception(race->error);
    if (race->result->items.isEmpty())
        co_return std::nullopt;
    co_return AppSettingsModel::fromRecord(race->result->items.first());
}

QCoro::Task<AppSettingsModel> AppSettingsRepository::getOrCreate() const
{
    auto settings = co_await getSettings();
    if (settings)
        co_return std::move(*settings);
    const QJsonObject defaults{{u"scale_ip"_s, m_defaultScaleHost}, {u"scale_port"_s, m_defaultScalePort}};
    // C++ allows no co_await inside a catch handler, so the refusal is kept here and the second
    // read follows after the handler.
    std::exception_ptr refused;
    try {
        auto created = co_await createSettings(defaults);
        co_return created;
    } catch (const pb::ClientException &error) {
        // Only status 400 can mean that a record already exists; other failures go straight to the
        // caller.
        if (error.statusCode() != 400)
            throw;
        refused = std::current_exception();
    }
    // The server keeps one record: a station that lost the race to create it reads the winner's.
    auto existing = co_await getSettings();
    if (existing)
        co_return std::move(*existing);
    // Still no record, so the 400 had another cause and the caller gets that refusal.
    std::rethrow_exception(refused);
}

QCoro::Task<AppSettingsModel> AppSettingsRepository::createSettings(QJsonObject body) const
{
    return createModel<AppSettingsModel>(settingsCollection, std::move(body));
}

QCoro::Task<AppSettingsModel> AppSettingsRepository::updateSettings(QString id, QJsonObject body) const
{
    return updateModel<AppSettingsModel>(settingsCollection, std::move(id), std::move(body));
}

#include "app_settings_repository.moc"
