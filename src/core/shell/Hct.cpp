#include "core/shell/Hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace tarnwick {

namespace {
using Vec3 = std::array<double, 3>;

constexpr Vec3 kWhitePoint{95.047, 100.0, 108.883};

double sanitizeDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvf(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

double linearized(int component)
{
    const double n = component / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearized(double component)
{
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

Vec3 xyzFromArgb(Argb argb)
{
    const double r = linearized((argb >> 16) & 0xFF);
    const double g = linearized((argb >> 8) & 0xFF);
    const double b = linearized(argb & 0xFF);
    return {0.41233895 * r + 0.35762064 * g + 0.18051042 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
            0.01932141 * r + 0.11916382 * g + 0.95034478 * b};
}

Vec3 linearRgbFromXyz(const Vec3 &xyz)
{
    const auto [x, y, z] = xyz;
    return {3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z,
            -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z,
            0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z};
}

Argb argbFromLinearRgb(const Vec3 &rgb)
{
    return 0xFF000000u | (static_cast<Argb>(delinearized(rgb[0])) << 16) |
           (static_cast<Argb>(delinearized(rgb[1])) << 8) | static_cast<Argb>(delinearized(rgb[2]));
}

// The standard viewing conditions (D65, 200/π·Y(50)/100 adapting luminance, average surround).
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

    static ViewingConditions make()
    {
        const double adaptingLuminance = (200.0 / std::numbers::pi) * Hct::yFromLstar(50.0) / 100.0;
        const auto [x, y, z] = kWhitePoint;
        const double rW = x * 0.401288 + y * 0.650173 + z * -0.051461;
        const double gW = x * -0.250268 + y * 1.204414 + z * 0.045854;
        const double bW = x * -0.002079 + y * 0.048952 + z * 0.953127;
        const double f = 0.8 + 2.0 / 10.0;
        const double c = 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        const Vec3 rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = Hct::yFromLstar(50.0) / kWhitePoint[1];
        const double zz = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 factors{std::pow(fl * rgbD[0] * rW / 100.0, 0.42), std::pow(fl * rgbD[1] * gW / 100.0, 0.42),
                           std::pow(fl * rgbD[2] * bW / 100.0, 0.42)};
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            rgbA[i] = 400.0 * factors[i] / (factors[i] + 27.13);
        }
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), zz, rgbD};
    }
};

struct Cam
{
    double hue, chroma, j;
};

Cam camFromXyz(const Vec3 &xyz)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const auto [x, y, z] = xyz;
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const Vec3 d{vc.rgbD[0] * rC, vc.rgbD[1] * gC, vc.rgbD[2] * bC};
    Vec3 a3;
    for (int i = 0; i < 3; ++i) {
        const double af = std::pow(vc.fl * std::abs(d[i]) / 100.0, 0.42);
        a3[i] = (d[i] < 0 ? -1.0 : 1.0) * 400.0 * af / (af + 27.13);
    }
    const auto [rA, gA, bA] = a3;
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

Vec3 xyzFromJch(double j, double chroma, double hue)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 f;
    for (int i = 0; i < 3; ++i) {
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        const double c = (rgbA[i] < 0 ? -1.0 : 1.0) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        f[i] = c / vc.rgbD[i];
    }
    return {1.86206786 * f[0] - 1.01125463 * f[1] + 0.14918677 * f[2],
            0.38752654 * f[0] + 0.62144744 * f[1] - 0.00897398 * f[2],
            -0.01584150 * f[0] - 0.03412294 * f[1] + 1.04996444 * f[2]};
}

// The colour of hue and chroma whose luminance is `y`, when sRGB can show it.
std::optional<Vec3> linearRgbAt(double hue, double chroma, double y)
{
    double lo = 0;
    double hi = 100;
    Vec3 xyz{};
    for (int i = 0; i < 24; ++i) {
        const double j = (lo + hi) / 2;
        xyz = xyzFromJch(j, chroma, hue);
        if (xyz[1] < y) {
            lo = j;
        } else {
            hi = j;
        }
    }
    const Vec3 rgb = linearRgbFromXyz(xyz);
    constexpr double tolerance = 0.05;
    for (double c : rgb) {
        if (!std::isfinite(c) || c < -tolerance || c > 100.0 + tolerance) {
            return std::nullopt;
        }
    }
    return rgb;
}

Argb greyOfLstar(double lstar)
{
    const int c = delinearized(Hct::yFromLstar(lstar));
    return 0xFF000000u | (static_cast<Argb>(c) << 16) | (static_cast<Argb>(c) << 8) | static_cast<Argb>(c);
}
} // namespace

double Hct::yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double Hct::lstarFromArgb(Argb argb)
{
    return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

Hct Hct::fromArgb(Argb argb)
{
    const Cam cam = camFromXyz(xyzFromArgb(argb));
    Hct h;
    h.m_hue = cam.hue;
    h.m_chroma = cam.chroma;
    h.m_tone = lstarFromArgb(argb);
    h.m_argb = argb | 0xFF000000u;
    return h;
}

Hct Hct::from(double hue, double chroma, double tone)
{
    hue = sanitizeDegrees(hue);
    Argb argb;
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        argb = greyOfLstar(std::clamp(tone, 0.0, 100.0));
    } else {
        const double y = yFromLstar(tone);
        if (auto rgb = linearRgbAt(hue, chroma, y)) {
            argb = argbFromLinearRgb(*rgb);
        } else {
            // The most chroma the gamut allows at this hue and tone.
            double lo = 0;
            double hi = chroma;
            Vec3 best{y, y, y};
            for (int i = 0; i < 14; ++i) {
                const double mid = (lo + hi) / 2;
                if (auto rgb = linearRgbAt(hue, mid, y)) {
                    best = *rgb;
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            argb = argbFromLinearRgb(best);
        }
    }
    return fromArgb(argb);
}

Argb Hct::harmonize(Argb design, Argb source)
{
    const Hct from = fromArgb(design);
    const Hct to = fromArgb(source);
    const double difference = 180.0 - std::abs(std::abs(from.hue() - to.hue()) - 180.0);
    const double rotation = std::min(difference * 0.5, 15.0);
    const double direction = sanitizeDegrees(to.hue() - from.hue()) <= 180.0 ? 1.0 : -1.0;
    return Hct::from(from.hue() + rotation * direction, from.chroma(), from.tone()).toArgb();
}

} // namespace tarnwick
