/*
 * Declares the states of the place price form and the cubit that saves it. A page reads the held
 * variant type to tell an untouched form from a running, finished or failed save.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/location_price_model.h"

#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

// The header needs only the name, as the repository is held through a pointer.
class PricingRepository;

struct LocationPriceFormInitial {
    bool operator==(const LocationPriceFormInitial &) const = default;
};
struct LocationPriceFormLoading {
    bool operator==(const LocationPriceFormLoading &) const = default;
};
// Equality also compares the saved model, so two successes with different records are different
// states.
struct LocationPriceFormSuccess {
    LocationPriceModel saved; // as the server returned it
    bool operator==(const LocationPriceFormSuccess &) const = default;
};
struct LocationPriceFormError {
    QString message;
    bool operator==(const LocationPriceFormError &) const = default;
};

using LocationPriceFormState = std::variant<LocationPriceFormInitial, LocationPriceFormLoading,
                                            LocationPriceFormSuccess, LocationPriceFormError>;

// Saving one place price from its form; the page builds the record body.
class LocationPriceFormCubit : public Cubit<LocationPriceFormState>
{
    Q_OBJECT
public:
    explicit LocationPriceFormCubit(std::shared_ptr<PricingRepository> repository);

    QCoro::Task<> create(LocationPriceFormValues values);
    QCoro::Task<> update(QString id, LocationPriceFormValues values);

private:
    // Shared, so caches cleared by a save here are cleared for every other holder of the same
    // repository.
    std::shared_ptr<PricingRepository> m_repository;
};
