#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace tarnwick {

// The 24 solar terms of a Gregorian year, computed from a truncated planetary theory for China
// Standard Time (UTC+8) whatever the local zone: the moments at which the Sun's apparent
// geocentric ecliptic longitude reaches a multiple of 15°.
class SolarTermUtil
{
public:
    // A calendar moment; hour and minute stay -1 until set.
    struct Time
    {
        double year = 0;
        double month = 0;
        double day = 0;
        double hour = -1;
        double minute = -1;

        static QString doubleToString(double x);
        QString toString() const;
    };

    // Nutation in longitude and in obliquity, radians.
    struct Nutation
    {
        double longitude = 0;
        double obliquity = 0;
    };

    // Heliocentric ecliptic longitude and latitude (radians) and radius (AU).
    struct Position
    {
        double longitude = 0;
        double latitude = 0;
        double radius = 0;
    };

    static const QStringList SOLAR_TERMS;
    static constexpr double SECOND_PER_RAD = 206264.80624709636;
    static constexpr double ANGLE_PER_RAD = 57.29577951308232;
    static constexpr double GXC_K = 20.49552 / SECOND_PER_RAD;
    static const std::array<double, 3> GXC_E;
    static const std::array<double, 3> GXC_P;
    static const std::array<double, 5> GXC_L;
    static const std::array<double, 90> nutB;
    static const std::array<double, 101> DTS;

    // 24 texts "yyyyMMdd" + name: 立春, 雨水, 惊蛰, then 春分 … 冬至, then 小寒, 大寒.
    static QStringList getSolarTerms(int year);

    // Moment (Beijing time) of term `index` (0 = 春分 … 23 = 惊蛰) searched from `startYear`.
    static Time termTime(int startYear, int index);

    // Days from J2000.0 (dynamical time) at which the Sun's apparent longitude reaches `angle`
    // degrees, searched from the guess `t0`.
    static double getTimeFromAngle(double t0, double angle);
    static double angleDiff(double t, double w);
    static Position earCal(double t);
    static double Enn(const double *terms, std::size_t count, double tau);
    static void addGxc(double t, Position &position);
    static Nutation nutation(double t);
    static double rad2mrad(double v);
    static double worldTimeDiff(double year);
    static double atomTimeDiff(double t);
    static Time setFromJulian(double jd);
};

} // namespace tarnwick
