#pragma once
// The colours the container screens give a category: a light shade for a tag, a dark one for its text.
#include "core/constants/enums.h"

#include <QColor>

struct CategoryColors {
    QColor light;
    QColor dark;
};

inline CategoryColors categoryColors(ContainerCategory category)
{
    switch (category) {
    case ContainerCategory::rolloff:
        return {QColor(0xFFFFE0B2), QColor(0xFFE65100)}; // orange
    case ContainerCategory::kombi:
        return {QColor(0xFFC8E6C9), QColor(0xFF1B5E20)}; // green
    case ContainerCategory::skip:
        break;
    }
    return {QColor(0xFFBBDEFB), QColor(0xFF0D47A1)}; // blue
}

inline const QColor containerHomeBlue{0xFF2196F3};
inline const QColor containerAwayOrange{0xFFFF9800};
inline const QColor customerPurple{0xFF7B1FA2};
inline const QString homeYardText = QStringLiteral("Homebase (Vorlin Recycling)");
