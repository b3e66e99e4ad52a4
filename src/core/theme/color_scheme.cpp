/*
 * Derives a whole light colour scheme from one seed by reading fixed tones off six palettes. Only
 * the seed's hue counts, since its own chroma and tone are not used.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/hct.h"

ColorScheme ColorScheme::lightFromSeed(const QColor &seed)
{
    const Hct source = Hct::fromColor(seed);
    const TonalPalette p(source.hue(), 36.0);
    const TonalPalette s(source.hue(), 16.0);
    // The sum can pass 360, as 330 + 60 = 390 does; Hct::solve() folds such a hue back, here to
    // 30.
    const TonalPalette t(source.hue() + 60.0, 24.0);
    const TonalPalette e(25.0, 84.0);
    const TonalPalette n(source.hue(), 6.0);
    const TonalPalette nv(source.hue(), 8.0);

    ColorScheme c;
    // Tone 40 has a luminance of about 11.25, so white on it reaches (100 + 5) / (11.25 + 5),
    // about 6.5:1.
    c.primary = p.tone(40);
    c.onPrimary = p.tone(100);
    c.primaryContainer = p.tone(90);
    c.onPrimaryContainer = p.tone(10);
    c.secondary = s.tone(40);
    c.onSecondary = s.tone(100);
    c.secondaryContainer = s.tone(90);
    c.onSecondaryContainer = s.tone(10);
    c.tertiary = t.tone(40);
    c.onTertiary = t.tone(100);
    c.tertiaryContainer = t.tone(90);
    c.onTertiaryContainer = t.tone(10);
    c.error = e.tone(40);
    c.onError = e.tone(100);
    c.errorContainer = e.tone(90);
    c.onErrorContainer = e.tone(10);
    c.surface = n.tone(98);
    c.onSurface = n.tone(10);
    c.surfaceVariant = nv.tone(90);
    c.onSurfaceVariant = nv.tone(30);
    c.surfaceDim = n.tone(87);
    c.surfaceBright = n.tone(98);
    c.surfaceContainerLowest = n.tone(100);
    c.surfaceContainerLow = n.tone(96);
    c.surfaceContainer = n.tone(94);
    c.surfaceContainerHigh = n.tone(92);
    c.surfaceContainerHighest = n.tone(90);
    c.outline = nv.tone(50);
    c.outlineVariant = nv.tone(80);
    c.inverseSurface = n.tone(20);
    c.onInverseSurface = n.tone(95);
    c.inversePrimary = p.tone(80);
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    // Copies a role set above, so it must stay after primary.
    c.surfaceTint = c.primary;
    return c;
}
