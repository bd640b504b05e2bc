/*
 * Looks up one of 20 fixed ARGB colours by rank plus offset, wrapping round the table.
 */
#include "core/focus/StatisticsPalette.h"

namespace tarnwick {

const std::array<Argb, 20> &StatisticsPalette::colors()
{
    static const std::array<Argb, 20> kStatisticsColors { 0xFF3DC69B, 0xFF85B3AB, 0xFFFFBEF3, 0xFFCFC1FF,
        0xFF9187B3, 0xFFACB385, 0xFFB3A885, 0xFFAC9C8B, 0xFFFFE7BE, 0xFFFFD8BE, 0xFFFFBEBE, 0xFFB38585,
        0xFFC6E0F6, 0xFF8B9DAC, 0xFF48D6D1, 0xFF348996, 0xFFF9986B, 0xFFFF6680, 0xFFB34766, 0xFFE4EF7F };
    return kStatisticsColors;
}

Argb StatisticsPalette::colorAt(int position, int colorStart)
{
    const int n = int(colors().size());
    // The first % can leave -19..19; adding n and reducing again gives 0..19, so -1 becomes 19.
    return colors()[std::size_t(((position + colorStart) % n + n) % n)];
}

} // namespace tarnwick
