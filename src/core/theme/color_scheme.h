#pragma once
#include <QColor>

// The Material 3 colour roles of the light scheme.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim, surfaceTint;
    // Outside the Material roles: a confirmed success (green, white text at 5:1 contrast).
    QColor success{0x2E, 0x7D, 0x32}, onSuccess{0xFF, 0xFF, 0xFF};

    // The light tonal-spot scheme of a seed colour: primary keeps the seed's hue at chroma 36,
    // secondary the hue at chroma 16, tertiary the hue turned by 60 degrees at chroma 24, the
    // neutrals the hue at chroma 6 and 8, error hue 25 at chroma 84.
    static ColorScheme lightFromSeed(const QColor &seed);

    bool operator==(const ColorScheme &) const = default;
};
