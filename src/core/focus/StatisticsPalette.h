#pragma once

#include "core/shell/Hct.h"

#include <array>

namespace tarnwick {

// The 20 colours of the focus distribution card, in order. An item takes the colour at its rank
// plus the page's offset, so the pie and the list agree and a change of grouping shifts them all.
class StatisticsPalette
{
public:
    static const std::array<Argb, 20> &colors();
    // The colour at (`position` + `colorStart`) mod 20, for any integers.
    static Argb colorAt(int position, int colorStart);
};

} // namespace tarnwick
