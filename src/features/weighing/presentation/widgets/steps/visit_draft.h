#pragma once
#include "core/constants/enums.h"
#include "features/weighing/presentation/cubits/weighing_payment_method.h"

#include <QString>
#include <array>
#include <optional>

// What the operator entered on the visit screen. The frame keeps it across the steps it shows, so
// a step built again (after a refusal, for a correction, on a switch of mode) shows it again.
struct VisitDraft {
    enum Text { plate, weight, cash, remark, site, quantity, reason, textCount };

    int step = 0; // 0 weigh-in or quantity, 1 weigh-out, 2 checkout, 3 receipt
    bool quantityMode = false;
    bool correcting = false;
    std::array<QString, textCount> texts;
    std::optional<QString> clientId;
    std::optional<QString> siteId;
    std::optional<QString> materialId;
    WeighingDirection direction = WeighingDirection::intake;
    WeighingPaymentMethod paymentMethod = WeighingPaymentMethod::onAccount;
    std::optional<QString> importOrderNumber;
};
