/*
 * Holds the states of saving one truck configuration and the cubit that goes through them. The
 * states form one variant, so exactly one applies at a time: success carries the stored record and
 * error carries a text.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

// A forward declaration is enough, since this header only keeps a shared_ptr to the class.
class PricingRepository;

// The constructor starts the cubit in this state, before any save.
struct TruckConfigFormInitial {
    bool operator==(const TruckConfigFormInitial &) const = default;
};
struct TruckConfigFormLoading {
    bool operator==(const TruckConfigFormLoading &) const = default;
};
struct TruckConfigFormSuccess {
    TruckConfigurationModel saved; // as the server returned it
    bool operator==(const TruckConfigFormSuccess &) const = default;
};
struct TruckConfigFormError {
    QString message;
    bool operator==(const TruckConfigFormError &) const = default;
};

using TruckConfigFormState = std::variant<TruckConfigFormInitial, TruckConfigFormLoading,
                                          TruckConfigFormSuccess, TruckConfigFormError>;

// Saving one truck configuration from its form; the page builds the record body.
class TruckConfigFormCubit : public Cubit<TruckConfigFormState>
{
    Q_OBJECT
public:
    explicit TruckConfigFormCubit(std::shared_ptr<PricingRepository> repository);

    // Neither call checks the values itself; the form page validates its fields first.
    QCoro::Task<> create(TruckConfigurationFormValues values);
    QCoro::Task<> update(QString id, TruckConfigurationFormValues values);

private:
    std::shared_ptr<PricingRepository> m_repository;
};
