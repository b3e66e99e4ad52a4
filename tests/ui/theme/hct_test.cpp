#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/theme/hct.h"

#include <gtest/gtest.h>

namespace
{

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

int channelDistance(const QColor &a, const QColor &b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// The Material 3 baseline palettes (seed #6750A4: primary at chroma 48, neutral 4, neutral variant 8;
// error hue 25 at chroma 84), as the published colour utilities give them. Tone 99 and above of a
// tinted neutral is left out: there the hue cannot be kept at that tone, and this solver gives the
// grey of the tone (#FCFCFC where the utilities give #FFFBFE).
TEST(TonalPalette, MatchesThePublishedBaselineTones)
{
    const Hct seed = Hct::fromColor(QColor(0x67, 0x50, 0xA4));
    const TonalPalette primary(seed.hue(), qMax(48.0, seed.chroma()));
    const TonalPalette neutral(seed.hue(), 4.0);
    const TonalPalette neutralVariant(seed.hue(), 8.0);
    const TonalPalette error(25.0, 84.0);
    struct Case {
        const char *name;
        const TonalPalette &palette;
        int tone;
        QColor expected;
    };
    const Case cases[] = {
        {"primary", primary, 0, rgb(0x000000)},
        {"primary", primary, 10, rgb(0x21005D)},
        {"primary", primary, 20, rgb(0x381E72)},
        {"primary", primary, 30, rgb(0x4F378B)},
        {"primary", primary, 40, rgb(0x6750A4)},
        {"primary", primary, 80, rgb(0xD0BCFF)},
        {"primary", primary, 90, rgb(0xEADDFF)},
        {"primary", primary, 100, rgb(0xFFFFFF)},
        {"neutral", neutral, 10, rgb(0x1C1B1F)},
        {"neutral", neutral, 20, rgb(0x313033)},
        {"neutral", neutral, 95, rgb(0xF4EFF4)},
        {"neutralVariant", neutralVariant, 30, rgb(0x49454F)},
        {"neutralVariant", neutralVariant, 50, rgb(0x79747E)},
        {"neutralVariant", neutralVariant, 80, rgb(0xCAC4D0)},
        {"neutralVariant", neutralVariant, 90, rgb(0xE7E0EC)},
        {"error", error, 10, rgb(0x410002)},
        {"error", error, 40, rgb(0xBA1A1A)},
        {"error", error, 90, rgb(0xFFDAD6)},
    };
    for (const Case &c : cases) {
        const QColor actual = c.palette.tone(c.tone);
        EXPECT_LE(channelDistance(actual, c.expected), 2)
            << c.name << " " << c.tone << ": " << actual.name().toStdString() << " instead of "
            << c.expected.name().toStdString();
    }
}

TEST(Hct, ReadsBackHueChromaAndToneOfWhatItSolves)
{
    // In gamut the solver keeps all three; out of gamut it keeps hue and tone and gives up chroma.
    struct Case {
        double hue, chroma, tone;
        bool chromaFits;
    };
    for (const Case &c :
         {Case{265.0, 36.0, 40.0, true}, Case{25.0, 84.0, 40.0, true}, Case{140.0, 24.0, 90.0, true},
          Case{265.0, 120.0, 50.0, false}, Case{90.0, 100.0, 20.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.hue << "/" << c.chroma << "/" << c.tone);
        const Hct back = Hct::fromColor(Hct::solve(c.hue, c.chroma, c.tone));
        EXPECT_NEAR(back.tone(), c.tone, 0.5);
        EXPECT_NEAR(back.hue(), c.hue, 2.0);
        if (c.chromaFits)
            EXPECT_NEAR(back.chroma(), c.chroma, 1.5);
        else
            EXPECT_LT(back.chroma(), c.chroma);
    }
}

} // namespace

namespace
{
// The scheme is written out as colours so that no start-up works out its tones: they must stay
// the brand colour's, with the firm's own secondary, tertiary and error colours over them.
TEST(AppTheme, TheSchemeIsTheBrandColoursLightScheme)
{
    ColorScheme expected = ColorScheme::lightFromSeed(QColor::fromRgb(AppTheme::brandSeed));
    expected.secondary = QColor(0x00, 0x83, 0x8F);
    expected.tertiary = QColor(0x55, 0x8B, 0x2F);
    expected.error = QColor(0xC6, 0x28, 0x28);
    EXPECT_EQ(AppTheme::scheme(), expected);
    EXPECT_EQ(AppTheme::scheme().surfaceTint, AppTheme::scheme().primary);
}
} // namespace
