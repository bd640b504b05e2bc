/*
 * Finds the dates of the 24 solar terms by solving for the moment at which the Sun's apparent
 * longitude reaches a given multiple of 15 degrees. getSolarTerms asks termTime for one term after
 * another; getTimeFromAngle then runs a secant search over angleDiff, which sums the Earth series
 * and corrects for aberration and nutation. Inside the search, times are days from J2000.0 in
 * dynamical time; setFromJulian takes off Delta T and splits the result into calendar fields. The
 * only shared state is constant tables.
 */
#include "core/calendar/SolarTermUtil.h"

#include "core/calendar/Vsop87EarthSeries.h"

#include <cmath>
#include <numbers>

namespace tarnwick {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Julian day of noon on 1 January 2000, the zero point of the day counts named t.
constexpr double kJ2000 = 2451545.0;

template <std::size_t N> double series(const std::array<double, N> &terms, double tau)
{
    return SolarTermUtil::Enn(terms.data(), N, tau);
}

// Degrees to radians, so 180 gives pi. The divisor is constexpr and therefore ready when the
// static tables below are initialised.
double degrees(double d)
{
    return d / SolarTermUtil::ANGLE_PER_RAD;
}
} // namespace

// The position is also the angle: index times 15 degrees, so 冬至 at 18 stands for 270. Reordering
// the names would detach them from the moments termTime computes.
const QStringList SolarTermUtil::SOLAR_TERMS = {
    QStringLiteral("春分"),
    QStringLiteral("清明"),
    QStringLiteral("谷雨"),
    QStringLiteral("立夏"),
    QStringLiteral("小满"),
    QStringLiteral("芒种"),
    QStringLiteral("夏至"),
    QStringLiteral("小暑"),
    QStringLiteral("大暑"),
    QStringLiteral("立秋"),
    QStringLiteral("处暑"),
    QStringLiteral("白露"),
    QStringLiteral("秋分"),
    QStringLiteral("寒露"),
    QStringLiteral("霜降"),
    QStringLiteral("立冬"),
    QStringLiteral("小雪"),
    QStringLiteral("大雪"),
    QStringLiteral("冬至"),
    QStringLiteral("小寒"),
    QStringLiteral("大寒"),
    QStringLiteral("立春"),
    QStringLiteral("雨水"),
    QStringLiteral("惊蛰"),
};

// Orbital eccentricity of the Earth, coefficients of T^0 … T^2.
const std::array<double, 3> SolarTermUtil::GXC_E = { 0.016708634, -0.000042037, -0.0000001267 };
// Longitude of perihelion, T^0 … T^2.
const std::array<double, 3> SolarTermUtil::GXC_P = { degrees(102.93735), degrees(1.71946), degrees(0.00046) };
// Mean longitude of the Sun, T^0 … T^4.
const std::array<double, 5> SolarTermUtil::GXC_L = { degrees(280.4664567), degrees(36000.76982779),
    degrees(0.0003032028), degrees(2.0027638140634074e-8), degrees(-6.535947712418301e-9) };

// Ten largest terms of the IAU 1980 nutation: argument polynomial (5), longitude amplitude and
// rate, obliquity amplitude and rate (0.0001").
const std::array<double, 90> SolarTermUtil::nutB = {
    2.1824391966,
    -33.757045954,
    0.0000362262,
    3.734e-8,
    -2.8793e-10,
    -171996,
    -1742,
    92025,
    89,
    3.5069406862,
    1256.663930738,
    0.0000105845,
    6.9813e-10,
    -2.2815e-10,
    -13187,
    -16,
    5736,
    -31,
    1.3375032491,
    16799.418221925,
    -0.0000511866,
    6.4626e-8,
    -5.3543e-10,
    -2274,
    -2,
    977,
    -5,
    4.3648783932,
    -67.514091907,
    0.0000724525,
    7.4681e-8,
    -5.7586e-10,
    2062,
    2,
    -895,
    5,
    0.0431251803,
    -628.301955171,
    0.000002682,
    6.5935e-10,
    5.5705e-11,
    -1426,
    34,
    54,
    -1,
    2.3555557435,
    8328.691425719,
    0.0001545547,
    2.5033e-7,
    -1.1863e-9,
    712,
    1,
    -7,
    0,
    3.4638155059,
    1884.965885909,
    0.0000079025,
    3.8785e-11,
    -2.8386e-10,
    -517,
    12,
    224,
    -6,
    5.4382493597,
    16833.175267879,
    -0.0000874129,
    2.7285e-8,
    -2.475e-10,
    -386,
    -4,
    200,
    0,
    3.6930589926,
    25128.109647645,
    0.0001033681,
    3.1496e-7,
    -1.7218e-9,
    -301,
    0,
    129,
    -1,
    3.5500658664,
    628.361975567,
    0.0000132664,
    1.3575e-9,
    -1.7245e-10,
    217,
    -5,
    -95,
    3,
};

// Delta T in seconds: rows of (start year, a, b, c, d), then the end year.
const std::array<double, 101> SolarTermUtil::DTS = {
    -4000,
    108371.7,
    -13036.8,
    392.0,
    0.0, //
    -500,
    17201.0,
    -627.82,
    16.17,
    -0.3413, //
    -150,
    12200.6,
    -346.41,
    5.403,
    -0.1593, //
    150,
    9113.8,
    -328.13,
    -1.647,
    0.0377, //
    500,
    5707.5,
    -391.41,
    0.915,
    0.3145, //
    900,
    2203.4,
    -283.45,
    13.034,
    -0.1778, //
    1300,
    490.1,
    -57.35,
    2.085,
    -0.0072, //
    1600,
    120.0,
    -9.81,
    -1.532,
    0.1403, //
    1700,
    10.2,
    -0.91,
    0.51,
    -0.037, //
    1800,
    13.4,
    -0.72,
    0.202,
    -0.0193, //
    1830,
    7.8,
    -1.81,
    0.416,
    -0.0247, //
    1860,
    8.3,
    -0.13,
    -0.406,
    0.0292, //
    1880,
    -5.4,
    0.32,
    -0.183,
    0.0173, //
    1900,
    -2.3,
    2.06,
    0.169,
    -0.0135, //
    1920,
    21.2,
    1.69,
    -0.304,
    0.0167, //
    1940,
    24.2,
    1.22,
    -0.064,
    0.0031, //
    1960,
    33.2,
    0.51,
    0.231,
    -0.0109, //
    1980,
    51.0,
    1.29,
    -0.026,
    0.0032, //
    2000,
    64.7,
    -1.66,
    5.224,
    -0.2905, //
    2150,
    279.4,
    732.95,
    429.579,
    0.0158, //
    6000,
};

// Drops the fraction and pads to two digits: 3 becomes "03", while a year such as 2024 passes
// unchanged.
QString SolarTermUtil::Time::doubleToString(double x)
{
    const QString digits = QString::number(static_cast<qint64>(x));
    return x < 10 ? QStringLiteral("0") + digits : digits;
}

QString SolarTermUtil::Time::toString() const
{
    return doubleToString(year) + doubleToString(month) + doubleToString(day);
}

// The result runs from February to December and ends with the two January terms of the same year,
// so it is not in date order.
QStringList SolarTermUtil::getSolarTerms(int year)
{
    QStringList terms;
    terms.reserve(24);
    const auto add = [&terms](int startYear, int index) {
        terms.append(termTime(startYear, index).toString() + SOLAR_TERMS.at(index));
    };
    // Each start guess places the search window on the occurrence that falls in `year`.
    for (int i = 21; i <= 23; ++i) {
        add(year - 1, i);
    }
    for (int i = 0; i <= 18; ++i) {
        add(year, i);
    }
    for (int i = 19; i <= 20; ++i) {
        add(year - 1, i);
    }
    return terms;
}

SolarTermUtil::Time SolarTermUtil::termTime(int startYear, int index)
{
    // The guess lies roughly 80 days before the term. For 春分 of 2000 it is t = 0, and the equinox
    // follows near t = 79. Terms early in a year therefore need the previous year as startYear.
    const double t = getTimeFromAngle(index * 15.2 + (startYear - 2000) * 365.2422, index * 15);
    // A third of a day turns the moment into UTC+8.
    return setFromJulian(t + kJ2000 + 1.0 / 3.0);
}

// Brackets the target between t0 and t0 + 360 days, then refines by secant steps. It stops after
// ten rounds at the latest and returns the last estimate, converged or not.
double SolarTermUtil::getTimeFromAngle(double t0, double angle)
{
    const double w = angle * kPi / 180;
    double t1 = t0;
    double d1 = angleDiff(t1, w);
    double t2 = t0 + 360;
    double d2 = angleDiff(t2, w);
    // Differences are wrapped to one turn, so the later one can look larger. With 80 degrees to go
    // at t0 and 85 at t2, the latter becomes -275, giving a slope of about -1 degree a day.
    if (d1 < d2) {
        d2 -= kTwoPi;
    }
    double k = 1;
    double t = t1;
    // Secant search.
    for (int i = 0; i < 10; ++i) {
        const double slope = (d2 - d1) / (t2 - t1);
        // Close to the solution both points nearly coincide; the previous slope is kept rather
        // than dividing by almost zero.
        if (std::fabs(slope) > 1e-15) {
            k = slope;
        }
        t = t1 - d1 / k;
        double v = angleDiff(t, w);
        // A slight overshoot wraps to nearly a full turn; folding it back makes it a small
        // negative number that the secant step can use.
        if (v > 1) {
            v -= kTwoPi;
        }
        // The Sun moves about 0.0172 radians a day, so this tolerance is roughly 0.05 seconds of
        // time.
        if (std::fabs(v) < 1e-8) {
            break;
        }
        t1 = t2;
        d1 = d2;
        t2 = t;
        d2 = v;
    }
    return t;
}

// Longitude still to go until the Sun reaches w, in radians from 0 up to a full turn. It shrinks
// as t grows and jumps up once the target is passed.
double SolarTermUtil::angleDiff(double t, double w)
{
    Position p = earCal(t);
    // The Sun as seen from the Earth.
    p.longitude += kPi;
    p.latitude = -p.latitude;
    // Needs the Sun's geocentric position, so it must follow the half-turn above.
    addGxc(t, p);
    p.longitude += nutation(t).longitude;
    return rad2mrad(w - p.longitude);
}

SolarTermUtil::Position SolarTermUtil::earCal(double t)
{
    using namespace vsop87d_earth;
    // The series take time in Julian millennia; each further table is multiplied by the next power
    // of tau.
    const double tau = t / 365250;
    const double t2 = tau * tau;
    const double t3 = t2 * tau;
    const double t4 = t3 * tau;
    const double t5 = t4 * tau;
    Position p;
    p.longitude = rad2mrad(series(E10, tau) + series(E11, tau) * tau + series(E12, tau) * t2
        + series(E13, tau) * t3 + series(E14, tau) * t4 + series(E15, tau) * t5);
    p.latitude = series(E20, tau) + series(E21, tau) * tau;
    p.radius = series(E30, tau) + series(E31, tau) * tau + series(E32, tau) * t2 + series(E33, tau) * t3;
    return p;
}

// Terms are triples A, B, C, each adding A * cos(B + C * tau). An incomplete triple at the end is
// ignored.
double SolarTermUtil::Enn(const double *terms, std::size_t count, double tau)
{
    double sum = 0;
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        sum += terms[i] * std::cos(terms[i + 1] + terms[i + 2] * tau);
    }
    return sum;
}

// Subtracts annual aberration, about 20.5 arcseconds for the Sun, which makes a term fall some
// eight minutes later. Both shifts are computed from the uncorrected position before either is
// stored.
void SolarTermUtil::addGxc(double t, Position &position)
{
    const double T = t / 36525;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    const double L = position.longitude;
    const double B = position.latitude;
    const double a = GXC_L[0] + GXC_L[1] * T + GXC_L[2] * T2 + GXC_L[3] * T3 + GXC_L[4] * T4 - L;
    const double p = GXC_P[0] + GXC_P[1] * T + GXC_P[2] * T2 - L;
    const double e = GXC_E[0] + GXC_E[1] * T + GXC_E[2] * T2;
    const double dL = GXC_K * (std::cos(a) - e * std::cos(p)) / std::cos(B);
    const double dB = GXC_K * std::sin(B) * (std::sin(a) - e * std::sin(p));
    position.longitude = rad2mrad(L - dL);
    position.latitude = B - dB;
}

SolarTermUtil::Nutation SolarTermUtil::nutation(double t)
{
    const double T = t / 36525;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    Nutation n;
    for (std::size_t i = 0; i < nutB.size(); i += 9) {
        const double c = nutB[i] + nutB[i + 1] * T + nutB[i + 2] * T2 + nutB[i + 3] * T3 + nutB[i + 4] * T4;
        // Rates are stored tenfold, hence the division by 10. The first row's -171996 means
        // -17.1996 arcseconds.
        n.longitude += (nutB[i + 5] + nutB[i + 6] * T / 10) * std::sin(c);
        n.obliquity += (nutB[i + 7] + nutB[i + 8] * T / 10) * std::cos(c);
    }
    n.longitude /= SECOND_PER_RAD * 10000;
    n.obliquity /= SECOND_PER_RAD * 10000;
    return n;
}

double SolarTermUtil::rad2mrad(double v)
{
    // fmod keeps the sign of its argument, so negative angles need one more turn: -0.5 becomes
    // about 5.78.
    v = std::fmod(v, kTwoPi);
    return v < 0 ? v + kTwoPi : v;
}

// Picks the last row whose start year is not after the given year; years outside the table
// extrapolate from the first or last row.
double SolarTermUtil::worldTimeDiff(double year)
{
    constexpr std::size_t rows = (DTS.size() - 1) / 5;
    std::size_t i = 0;
    while (i + 1 < rows && year >= DTS[(i + 1) * 5]) {
        ++i;
    }
    const double *row = &DTS[i * 5];
    // x runs from 0 to 10 across a row, and row[5] is the next row's start or the closing year.
    // For 2015, x is 1 and the result about 67.97 seconds.
    const double x = 10 * (year - row[0]) / (row[5] - row[0]);
    return row[1] + row[2] * x + row[3] * x * x + row[4] * x * x * x;
}

double SolarTermUtil::atomTimeDiff(double t)
{
    return worldTimeDiff(t / 365.2425 + 2000) / 86400;
}

SolarTermUtil::Time SolarTermUtil::setFromJulian(double jd)
{
    const double J = jd - atomTimeDiff(jd - kJ2000);
    // Julian days begin at noon; adding a half makes the whole number change at midnight.
    const double Z = std::floor(J + 0.5);
    double A = Z;
    // Applies the Gregorian century rule; without it, dates around 2000 would read 13 days early.
    if (Z > 2299161) {
        const double alpha = std::floor((Z - 1867216.25) / 36524.25);
        A = Z + 1 + alpha - std::floor(alpha / 4);
    }
    const double B = A + 1524;
    const double C = std::floor((B - 122.1) / 365.25);
    const double D = std::floor(365.25 * C);
    const double E = std::floor((B - D) / 30.6001);
    Time time;
    time.day = B - D - std::floor(30.6001 * E);
    // Years are counted from March here, so January and February come out as months 13 and 14 of
    // the year before. Day number 2451545 gives E = 14 and C - 4716 = 1999, corrected to January
    // 2000.
    time.month = E - 1;
    if (time.month > 12) {
        time.month -= 12;
    }
    time.year = C - 4716;
    if (time.month <= 2) {
        time.year += 1;
    }
    const double F = J + 0.5 - Z;
    time.hour = std::floor(24 * F);
    time.minute = std::floor(60 * (24 * F - time.hour));
    return time;
}

} // namespace tarnwick
