#pragma once
#include <QString>

// How a visit is paid at the checkout. The name is what the receipt action receives.
enum class WeighingPaymentMethod { cash, card, onAccount };

inline QString weighingPaymentMethodName(WeighingPaymentMethod method)
{
    switch (method) {
    case WeighingPaymentMethod::cash:
        return QStringLiteral("cash");
    case WeighingPaymentMethod::card:
        return QStringLiteral("card");
    case WeighingPaymentMethod::onAccount:
        break;
    }
    return QStringLiteral("onAccount");
}

inline QString weighingPaymentMethodLabel(WeighingPaymentMethod method)
{
    switch (method) {
    case WeighingPaymentMethod::cash:
        return QStringLiteral("Bar (Simulation)");
    case WeighingPaymentMethod::card:
        return QStringLiteral("Karte (Simulation)");
    case WeighingPaymentMethod::onAccount:
        break;
    }
    return QStringLiteral("Auf Rechnung");
}

// In the order the checkout offers them.
inline constexpr WeighingPaymentMethod weighingPaymentMethods[] = {
    WeighingPaymentMethod::cash, WeighingPaymentMethod::card, WeighingPaymentMethod::onAccount};
