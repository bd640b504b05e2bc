/*
 * Converts between ARGB and hue, chroma and tone, where hue and chroma come from the CAM16 colour
 * model and tone is the L* lightness. Reading a colour goes from sRGB through linear RGB and XYZ
 * to the model. Making one goes the other way: from() first tries findResultByJ() for an exact
 * match and, when that lies outside sRGB, takes bisectToLimit(). Either result is read back with
 * fromArgb(), so the object describes the colour really obtained. The viewing conditions and the
 * 8-bit boundaries are computed once and shared.
 */
#include "core/shell/Hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace tarnwick {

namespace {
using Vec3 = std::array<double, 3>;

constexpr Vec3 kWhitePoint { 95.047, 100.0, 108.883 };

// fmod keeps the sign of its input, so negative remainders are lifted by a turn: -30 becomes 330.
// The result lies in 0..360.
double sanitizeDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// The CIE Lab curve: a cube root, with a straight line near black where the root would be too
// steep. labInvf() undoes it and must keep the same two constants.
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

// Undoes the sRGB transfer curve: 0 gives 0 and 255 gives 100.
double linearized(int component)
{
    const double n = component / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// The way back from linearized(), rounded to 8 bits. The clamp takes up values slightly outside
// 0..100, which findResultByJ() lets through up to 100.01.
int delinearized(double component)
{
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

// Alpha is ignored. The middle value is the luminance Y, from which lstarFromArgb() reads the
// tone; its weights match kYFromLinrgb.
Vec3 xyzFromArgb(Argb argb)
{
    const double r = linearized((argb >> 16) & 0xFF);
    const double g = linearized((argb >> 8) & 0xFF);
    const double b = linearized(argb & 0xFF);
    return { 0.41233895 * r + 0.35762064 * g + 0.18051042 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
        0.01932141 * r + 0.11916382 * g + 0.95034478 * b };
}

Argb argbFromLinearRgb(const Vec3 &rgb)
{
    return 0xFF000000u | (static_cast<Argb>(delinearized(rgb[0])) << 16)
        | (static_cast<Argb>(delinearized(rgb[1])) << 8) | static_cast<Argb>(delinearized(rgb[2]));
}

// The standard viewing conditions (D65, 200/π·Y(50)/100 adapting luminance, average surround).
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard()
    {
        // Built at first use, which the language makes thread-safe, and then shared by all
        // conversions.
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
        // The average surround gives f = 1.0, and from that c = 0.69.
        const double f = 0.8 + 2.0 / 10.0;
        const double c = 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0);
        // The degree of adaptation to the white point, about 0.845 here. Each factor in rgbD mixes
        // full adaptation (100 / response) with none (1) by this share.
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        const Vec3 rgbD { d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d,
            d * (100.0 / bW) + 1.0 - d };
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = Hct::yFromLstar(50.0) / kWhitePoint[1];
        const double zz = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 factors { std::pow(fl * rgbD[0] * rW / 100.0, 0.42),
            std::pow(fl * rgbD[1] * gW / 100.0, 0.42), std::pow(fl * rgbD[2] * bW / 100.0, 0.42) };
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            rgbA[i] = 400.0 * factors[i] / (factors[i] + 27.13);
        }
        // The response of white itself. camFromXyz() divides by it, so white comes out at j = 100.
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // The values go in by position and must follow the order of the fields; ncb gets the same
        // value as nbb, and nc gets f.
        return { n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), zz, rgbD };
    }
};

struct Cam
{
    double hue, chroma, j;
};

// The forward model: cone responses, adaptation to white, compression, then hue from the angle of
// the two opponent axes a and b. findResultByJ() inverts these equations, so a change here needs
// its counterpart there.
Cam camFromXyz(const Vec3 &xyz)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const auto [x, y, z] = xyz;
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const Vec3 d { vc.rgbD[0] * rC, vc.rgbD[1] * gC, vc.rgbD[2] * bC };
    Vec3 a3;
    for (int i = 0; i < 3; ++i) {
        // The power is taken of the absolute value, since a negative base with a fractional
        // exponent gives NaN; the sign is put back on the next line. The quotient stays below 1,
        // so a response stays below 400.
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
    // The cosine repeats after 360 degrees, so this shift leaves eHue as it is; findResultByJ()
    // can use the plain hue.
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where u, a and b are all 0 and the chroma
    // becomes 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return { hue, alpha * std::sqrt(j / 100.0), j };
}

// The solver below follows the published HCT solution: first Newton's method on J for a colour
// inside the sRGB cube, else a bisection along the cube's surface at the wanted luminance for
// the colour of the wanted hue with the most chroma. Linear RGB runs 0..100.
constexpr Vec3 kYFromLinrgb { 0.2126, 0.7152, 0.0722 };

using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Vec3 &v, const Mat3 &m)
{
    return { v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
        v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2], v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2] };
}

// Linear RGB to the cone responses of the standard viewing conditions, discounted and scaled
// (CAT16 after sRGB→XYZ, times D·F_L/100), and back.
constexpr Mat3 kScaledDiscountFromLinrgb { {
    { 0.001200833568784504, 0.002389694492170889, 0.0002795742885861124 },
    { 0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398 },
    { 0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076 },
} };
constexpr Mat3 kLinrgbFromScaledDiscount { {
    { 1373.2198709594231, -1100.4251190754821, -7.278681089101213 },
    { -271.815969077903, 559.6580465940733, -32.46047482791194 },
    { 1.9622899599665666, -57.173814538844006, 308.7233197812385 },
} };

double signum(double x)
{
    return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0;
}

// Adding four turns first makes the differences of two hues used here positive, so fmod gives a
// result in 0..2π.
double sanitizeRadians(double angle)
{
    return std::fmod(angle + std::numbers::pi * 8, std::numbers::pi * 2);
}

// Like delinearized() but neither rounded nor clamped: bisectToLimit() needs the fraction to tell
// between which 8-bit steps a value lies.
double trueDelinearized(double component)
{
    const double n = component / 100.0;
    return (n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055) * 255.0;
}

// The same compression as in camFromXyz(), but the input already has adaptation and F_L/100
// multiplied in by kScaledDiscountFromLinrgb.
double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

// Solves the compression for its input. A response above 400 has no such input; max() turns it
// into 0 instead of letting pow() return NaN.
double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// CAM16 hue of a linear RGB colour, in radians.
double hueOf(const Vec3 &linrgb)
{
    const Vec3 sd = mul(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]);
    const double gA = chromaticAdaptation(sd[1]);
    const double bA = chromaticAdaptation(sd[2]);
    return std::atan2((rA + gA - 2.0 * bA) / 9.0, (11.0 * rA + -12.0 * gA + bA) / 11.0);
}

// Whether, turning upwards from a, b is met before c. In degrees: from 350, 10 comes before 30 (20
// < 40), but 40 does not (50 < 40 fails). This keeps the bisection right across the zero point.
bool areInCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// The point on the line from source to target whose given axis has that coordinate. The two must
// differ on this axis, or the division is by zero; bisectToLimit() skips such axes.
Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, int axis)
{
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return { source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
        source[2] + (target[2] - source[2]) * t };
}

bool isBounded(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// The n-th (0..11) possible corner of the polygon where the plane of luminance y cuts the RGB
// cube, or nothing when that edge does not reach the plane.
std::optional<Vec3> nthVertex(double y, int n)
{
    const auto [kR, kG, kB] = kYFromLinrgb;
    // Each group of four n covers the parallel edges along red, green or blue, with the other two
    // channels fixed at 0 or 100. For y = 50, n = 0 would need red 235 and gives nothing, while n
    // = 4 gives green 69.9 with red and blue at 0.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    Vec3 v;
    if (n < 4) {
        v = { (y - coordA * kG - coordB * kB) / kR, coordA, coordB };
        return isBounded(v[0]) ? std::optional(v) : std::nullopt;
    }
    if (n < 8) {
        v = { coordB, (y - coordB * kR - coordA * kB) / kG, coordA };
        return isBounded(v[1]) ? std::optional(v) : std::nullopt;
    }
    v = { coordA, coordB, (y - coordA * kR - coordB * kG) / kB };
    return isBounded(v[2]) ? std::optional(v) : std::nullopt;
}

// Finds the two neighbouring corners of the polygon whose hues enclose targetHue. The first corner
// serves as both ends, the second always cuts the circle in two, and later ones count only when
// they fall between the current ends. It needs a y for which the plane meets the cube, or both
// ends stay at -1.
std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue)
{
    Vec3 left { -1.0, -1.0, -1.0 };
    Vec3 right = left;
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> mid = nthVertex(y, n);
        if (!mid) {
            continue;
        }
        const double midHue = hueOf(*mid);
        if (!initialized) {
            left = right = *mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = *mid;
                rightHue = midHue;
            } else {
                left = *mid;
                leftHue = midHue;
            }
        }
    }
    return { left, right };
}

// Linear value (0..100) of the boundary between the 8-bit steps i and i + 1.
const std::array<double, 255> &criticalPlanes()
{
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p {};
        for (int i = 0; i < 255; ++i) {
            const double n = (i + 0.5) / 255.0;
            p[i] = n <= 0.040449936 ? n / 12.92 * 100.0 : std::pow((n + 0.055) / 1.055, 2.4) * 100.0;
        }
        return p;
    }();
    return planes;
}

// Narrows the segment axis by axis, cutting at the boundaries between 8-bit steps, since a finer
// cut would not change the rounded colour.
Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis]) {
            continue;
        }
        int lPlane;
        int rPlane;
        if (left[axis] < right[axis]) {
            // Boundary i lies at i + 0.5, hence the -0.5. The rounding goes outwards: ends at 10.2
            // and 200.7 give planes 9 and 201, which enclose the segment.
            lPlane = static_cast<int>(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = static_cast<int>(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = static_cast<int>(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The planes run from -1 to 255 at the widest, and eight halvings bring that distance of
        // 256 down to 1. While they are more than 1 apart, mPlane lies strictly between them and
        // so within the table's 0..254.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, criticalPlanes()[mPlane], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return { (left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2 };
}

// The colour of that hue, chroma and luminance when it lies inside sRGB.
std::optional<Argb> findResultByJ(double hueRadians, double chroma, double y)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    // A first guess close to the final lightness: y = 18.42 starts at about 47.2.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Undoes chroma = alpha · sqrt(j / 100) from camFromXyz(); the zero cases avoid dividing
        // by zero.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // Together with the wanted hue, gamma fixes the opponent values a and b; the three lines
        // with 1403 then solve the equations of camFromXyz() for the cone responses.
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linrgb = mul({ inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                                    inverseChromaticAdaptation(bA) },
            kLinrgbFromScaledDiscount);
        // A negative channel lies outside the cube. Giving up here sends from() on to the
        // bisection.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) {
            return std::nullopt;
        }
        const double fnj
            = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        // The step below divides by fnj, so zero must not get that far.
        if (fnj <= 0) {
            return std::nullopt;
        }
        // Ends when the luminance is within 0.002 of the target, or in the fifth round with
        // whatever was reached. The 0.01 of slack above 100 absorbs rounding error.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) {
                return std::nullopt;
            }
            return argbFromLinearRgb(linrgb);
        }
        // Newton's method, with 2·f(j)/j standing in for f'(j).
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return std::nullopt;
}

Argb greyOfLstar(double lstar)
{
    const int c = delinearized(Hct::yFromLstar(lstar));
    return 0xFF000000u | (static_cast<Argb>(c) << 16) | (static_cast<Argb>(c) << 8) | static_cast<Argb>(c);
}
} // namespace

// L* to luminance: 0 gives 0, 50 gives about 18.42 and 100 gives 100.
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
    // Without chroma, or at black or white, the hue has no effect, so a grey of that tone is the
    // answer. This also keeps y strictly between 0 and 100 for the solver below.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        return fromArgb(greyOfLstar(std::clamp(tone, 0.0, 100.0)));
    }
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * std::numbers::pi;
    const double y = yFromLstar(tone);
    const std::optional<Argb> exact = findResultByJ(hueRadians, chroma, y);
    return fromArgb(exact ? *exact : argbFromLinearRgb(bisectToLimit(y, hueRadians)));
}

Argb Hct::harmonize(Argb design, Argb source)
{
    const Hct from = fromArgb(design);
    const Hct to = fromArgb(source);
    // The shorter way round the circle: hues 350 and 10 are 20 apart, not 340. Half of that is 10,
    // and direction is +1 as 10 - 350 wraps to 20, so the new hue is 360, which from() reads as 0.
    // Hues 100 and 200 would give 50, capped at 15, hence 115.
    const double difference = 180.0 - std::abs(std::abs(from.hue() - to.hue()) - 180.0);
    const double rotation = std::min(difference * 0.5, 15.0);
    const double direction = sanitizeDegrees(to.hue() - from.hue()) <= 180.0 ? 1.0 : -1.0;
    return Hct::from(from.hue() + rotation * direction, from.chroma(), from.tone()).toArgb();
}

} // namespace tarnwick
