#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/tours/data/models/tour_model.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// One stop as the tour form edits it. The id is set for a stored stop, and by the save for a new
// one before it is first written.
struct TourStepDraft {
    std::optional<QString> id;
    TourStepFormValues values;

    bool operator==(const TourStepDraft &) const = default;
};

// A tour being saved with its stops, kept by the form across attempts. A save gives every new
// record its id before the request that creates it and notes which records the server has
// confirmed, so that an attempt after a partial failure (a refused stop, a lost answer) writes
// over what the earlier one stored instead of creating it again.
struct TourDraft {
    std::optional<QString> tourId;
    TourFormValues tour;
    QList<TourStepDraft> steps;
    // Removed stops that may be stored; each leaves the list once its deletion went through.
    QStringList removedStepIds;
    // Records the server confirmed as stored.
    QSet<QString> stored;

    // A draft of a stored tour and its stops, in stop order.
    static TourDraft of(const TourModel &tour);
    // Takes the stop out; a stop that may be stored is deleted by the next save.
    void removeStep(qsizetype index);
};

// Data access on tours and tour_steps. Keeps the session's record-server client; no work at
// construction and no cache. Every failure of the client reaches the caller unchanged.
//
// A tour's stops come from one full list of tour_steps, whatever the number of tours. Days are
// calendar dates, compared with what the server holds as written, in no time zone.
class TourRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Newest day first, with vehicle and stops (their site and container expanded).
    QCoro::Task<QList<TourModel>> getAll() const;
    QCoro::Task<TourModel> getById(QString id) const;
    // The tours of one day by date, with their stops.
    QCoro::Task<QList<TourModel>> getByDate(QDate day) const;
    // The tours from first to last (both included) by date, without their stops.
    QCoro::Task<QList<TourModel>> getByDateRange(QDate first, QDate last) const;
    // The same tours with their stops, all stops in one filtered read.
    QCoro::Task<QList<TourModel>> getByDateRangeWithSteps(QDate first, QDate last) const;

    // The stops a booking filed, whatever their tour, by order_index; without details.
    QCoro::Task<QList<TourStepModel>> getStepsOfBooking(QString bookingId) const;

    // Answers the tour without stops and without the vehicle.
    QCoro::Task<TourModel> create(QJsonObject body) const;
    // Answers the tour (no vehicle) with its stops.
    QCoro::Task<TourModel> update(QString id, QJsonObject body) const;
    // One request: the server deletes the tour's stops with it.
    QCoro::Task<> remove(QString id) const;

    // Stops come back without site or container details.
    QCoro::Task<TourStepModel> addStep(QJsonObject body) const;
    QCoro::Task<TourStepModel> updateStep(QString id, QJsonObject body) const;
    // A stop that is already gone (404) counts as deleted.
    QCoro::Task<> deleteStep(QString id) const;
    // Writes the flag alone.
    QCoro::Task<TourStepModel> completeStep(QString id, bool completed) const;

    // Writes the tour, then deletes the removed stops, then writes the stops with order_index
    // 0, 1, … in list order; answers the stored tour with its stops. On a failure the draft keeps
    // what was done, and the next save with it goes on from there. The draft must not change
    // while a save runs.
    QCoro::Task<TourModel> save(std::shared_ptr<TourDraft> draft) const;

private:
    QCoro::Task<QList<TourStepModel>> stepsOf(QString tourId) const;
    QCoro::Task<QList<TourModel>> toursWithSteps(QString tourFilter, QString stepFilter) const;
    // Creates the record under its id when none is known yet or the server has none with it,
    // else updates it.
    QCoro::Task<> put(QString collection, std::shared_ptr<TourDraft> draft, std::optional<QString> *id,
                      QJsonObject body) const;
};
