#pragma once
#include <QColor>

// Hue, chroma and tone: the CAM16 hue and chroma of a colour under standard viewing conditions,
// and its CIE L* lightness. Tonal palettes keep hue and chroma and vary the tone, so every tone of a
// palette reads as the same colour, lighter or darker.
//
// The solver searches instead of using the closed-form solution of the published Material colour
// utilities; it lands on the same colour up to rounding (one or two steps per 8-bit channel).
class Hct
{
public:
    static Hct fromColor(const QColor &color);
    // The sRGB colour with this hue and tone whose chroma comes closest to the one asked for
    // (the most chroma the sRGB gamut holds at that hue and tone, when it holds less).
    static QColor solve(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }

private:
    Hct(double hue, double chroma, double tone) : m_hue(hue), m_chroma(chroma), m_tone(tone) {}
    double m_hue;
    double m_chroma;
    double m_tone;
};

// One hue and chroma at every tone 0 (black) to 100 (white).
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette fromColor(const QColor &color);

    QColor tone(double tone) const { return Hct::solve(m_hue, m_chroma, tone); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};
