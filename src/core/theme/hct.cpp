/*
 * Converts between sRGB and hue, chroma and tone, where hue and chroma come from the CAM16 colour
 * model and tone is the lightness L* of the luminance. Hct::fromColor() goes forward by direct
 * formulas. Hct::solve() goes back by search: it bisects on J until the luminance of the tone is
 * met, and lowers the chroma when the result lies outside sRGB. Both directions read the same
 * viewing conditions, so a formula changed in one needs its inverse changed in the other.
 */
#include "core/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace
{

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The middle row holds the luminance weights, which add up to 1, so equal channels of value y have
// luminance y. luminance() and the grey shortcuts in Hct::solve() rely on that.
constexpr Mat3 kSrgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToSrgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                           {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                           {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
constexpr Mat3 kXyzToCam16Rgb{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 kCam16RgbToXyz{{{1.8620678, -1.0112547, 0.14918678},
                               {0.38752654, 0.62144744, -0.00897398},
                               {-0.01584150, -0.03412294, 1.0499644}}};
constexpr Vec3 kWhitePoint{95.047, 100.0, 108.883};

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}
// fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become 330.
double sanitizeDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// 0..100 linear channel from an 8-bit sRGB channel, and back.
double linearized(int channel)
{
    const double c = channel / 255.0;
    return 100.0 * (c <= 0.040449936 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}
int delinearized(double linear)
{
    const double c = linear / 100.0;
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    // The clamp also takes up the small overshoot that atLuminance() lets through: a channel of
    // 100.01 still gives 255.
    return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

// The cube root and the straight line of L* meet at this ratio, at L* = 8, so both conversions
// below switch branch at the same point.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double lstarFromY(double y)
{
    const double t = y / 100.0;
    const double f = t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}
// Inverse of lstarFromY(): for L* 50, f is 66 / 116 and its cube gives a luminance of about 18.42.
double yFromLstar(double lstar)
{
    const double f = (lstar + 16.0) / 116.0;
    const double f3 = f * f * f;
    return 100.0 * (f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa);
}

// The standard viewing conditions: D65, an adapting luminance of 200/pi times the luminance of
// mid-grey, a mid-grey background, average surround.
struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    // Built on first use and constant afterwards; C++ makes the initialisation of a local static
    // thread-safe.
    static const ViewingConditions &standard()
    {
        static const ViewingConditions vc = [] {
            ViewingConditions v{};
            const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
            const double surround = 2.0;
            const Vec3 rgbW = mul(kXyzToCam16Rgb, kWhitePoint);
            const double f = 0.8 + surround / 10.0;
            // A surround of 2.0 makes f 1.0, so the first branch applies and c becomes 0.69.
            v.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                           : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
            double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
            d = std::clamp(d, 0.0, 1.0);
            v.nc = f;
            // Scales the cone responses of white towards 100 each. With d about 0.845 the
            // adaptation is partial, and the rest of the white's tint remains.
            for (int i = 0; i < 3; ++i)
                v.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
            const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
            const double k4 = k * k * k * k;
            const double k4F = 1.0 - k4;
            v.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
            v.fLRoot = std::pow(v.fl, 0.25);
            v.n = yFromLstar(50.0) / kWhitePoint[1];
            v.z = 1.48 + std::sqrt(v.n);
            v.nbb = 0.725 / std::pow(v.n, 0.2);
            v.ncb = v.nbb;
            Vec3 rgbA;
            for (int i = 0; i < 3; ++i) {
                const double af = std::pow(v.fl * v.rgbD[i] * rgbW[i] / 100.0, 0.42);
                rgbA[i] = 400.0 * af / (af + 27.13);
            }
            // The same weighting that camFromLinearRgb() gives a colour as p2 times nbb, so that
            // white comes out at a J of about 100.
            v.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * v.nbb;
            return v;
        }();
        return vc;
    }
};

struct Cam {
    double hue, chroma, j;
};

Cam camFromLinearRgb(const Vec3 &linear)
{
    const auto &vc = ViewingConditions::standard();
    const Vec3 rgbC = mul(kXyzToCam16Rgb, mul(kSrgbToXyz, linear));
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double dd = vc.rgbD[i] * rgbC[i];
        // pow of a negative base with a fractional exponent is NaN, so the magnitude is compressed
        // and the sign put back afterwards.
        const double af = std::pow(vc.fl * std::abs(dd) / 100.0, 0.42);
        rgbA[i] = (dd < 0 ? -1.0 : 1.0) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(degrees(std::atan2(b, a)));
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(radians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where a, b and u are all 0;
    // linearRgbFromCam() has to carry the same constant.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// What the way back from CAM16 needs of a hue, worked out once per hue rather than at every step
// of the searches below.
struct HueTerms {
    double hSin, hCos, p1;

    explicit HueTerms(double hue)
    {
        const auto &vc = ViewingConditions::standard();
        const double h = radians(hue);
        // Cosine repeats every 360 degrees, so this equals the eHue of camFromLinearRgb() without
        // its shift of small hues.
        const double eHue = 0.25 * (std::cos(h + 2.0) + 3.8);
        p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
        hSin = std::sin(h);
        hCos = std::cos(h);
    }
};

double alphaScale()
{
    static const double scale = std::pow(1.64 - std::pow(0.29, ViewingConditions::standard().n), 0.73);
    return scale;
}

// 0..100 linear sRGB of the colour with this lightness J, chroma and hue (may lie outside 0..100).
Vec3 linearRgbFromCam(double j, double chroma, const HueTerms &hue)
{
    const auto &vc = ViewingConditions::standard();
    // Black would divide by zero here. An alpha of 0 makes t and gamma 0 as well, which leaves a
    // and b at 0.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / alphaScale(), 1.0 / 0.9);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    // Solves the forward formula for t backwards: hue fixes the direction of (a, b), and gamma is
    // the length that yields this t at the given p2.
    const double gamma =
        23.0 * (p2 + 0.305) * t / (23.0 * hue.p1 + 11.0 * t * hue.hCos + 108.0 * t * hue.hSin);
    const double a = gamma * hue.hCos;
    const double b = gamma * hue.hSin;
    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                    (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF;
    for (int i = 0; i < 3; ++i) {
        // Undoes 400 * af / (af + 27.13). The lower bound of 0 keeps a negative base out of the
        // pow below.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        const double c = (rgbA[i] < 0 ? -1.0 : 1.0) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        rgbF[i] = c / vc.rgbD[i];
    }
    return mul(kXyzToSrgb, mul(kCam16RgbToXyz, rgbF));
}

double luminance(const Vec3 &linear)
{
    return kSrgbToXyz[1][0] * linear[0] + kSrgbToXyz[1][1] * linear[1] + kSrgbToXyz[1][2] * linear[2];
}

// The colour of this hue and chroma whose luminance is y: Y grows with J at fixed hue and chroma,
// so bisection on J finds it. Empty when that colour lies outside sRGB.
std::optional<Vec3> atLuminance(const HueTerms &hue, double chroma, double y)
{
    // Near white the J of a tone can lie a little above 100.
    double low = 0.0;
    double high = 150.0;
    Vec3 linear{};
    // Forty halvings shrink the range of 150 to about 1.4e-10, far finer than an 8-bit channel can
    // show.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2.0;
        linear = linearRgbFromCam(mid, chroma, hue);
        (luminance(linear) < y ? low : high) = mid;
    }
    // Rounding can push a colour on the edge of the gamut slightly outside 0..100, and without
    // this margin it would be rejected.
    constexpr double slack = 0.01;
    // Comparisons with NaN are false, so the range checks alone would let it pass.
    for (double channel : linear)
        if (channel < -slack || channel > 100.0 + slack || std::isnan(channel))
            return std::nullopt;
    return linear;
}

QColor colorFromLinear(const Vec3 &linear)
{
    return QColor(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

} // namespace

// Tone is taken from the luminance and not from the J of CAM16, because solve() matches luminance.
// The alpha of the colour is dropped.
Hct Hct::fromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const Vec3 linear{linearized(rgb.red()), linearized(rgb.green()), linearized(rgb.blue())};
    const Cam cam = camFromLinearRgb(linear);
    return Hct(cam.hue, cam.chroma, lstarFromY(luminance(linear)));
}

QColor Hct::solve(double hue, double chroma, double tone)
{
    // The ends of the scale ignore hue and chroma: tone 0 is pure black and tone 100 pure white
    // for a palette of whatever chroma.
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    const HueTerms terms(sanitizeDegrees(hue));
    const double y = yFromLstar(tone);
    // CAM16 gives the sRGB greys a trace of chroma; "no chroma" means the grey itself.
    if (chroma < 0.0001) {
        // Tone 50 has y of about 18.42, which gives the grey 119, 119, 119.
        const int grey = delinearized(y);
        return QColor(grey, grey, grey);
    }
    {
        if (const auto exact = atLuminance(terms, chroma, y))
            return colorFromLinear(*exact);
    }
    // Out of gamut: the most chroma that fits. The grey of that tone always fits.
    const double grey = y;
    // Starting from grey gives the search a valid result even if none of the tried chromas fits.
    Vec3 best{grey, grey, grey};
    double low = 0.0;
    double high = std::max(chroma, 0.0);
    // low holds a chroma that fits and high one that does not, so best follows low. Each step runs
    // the 40 steps of atLuminance(), up to 960 evaluations in all; from chroma 84 the range ends
    // near 0.000005.
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2.0;
        if (const auto fit = atLuminance(terms, mid, y)) {
            best = *fit;
            low = mid;
        } else {
            high = mid;
        }
    }
    return colorFromLinear(best);
}

// Keeps hue and chroma only, so the colour's own tone has no effect on the palette.
TonalPalette TonalPalette::fromColor(const QColor &color)
{
    const Hct hct = Hct::fromColor(color);
    return TonalPalette(hct.hue(), hct.chroma());
}
