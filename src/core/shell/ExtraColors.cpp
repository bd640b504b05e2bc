/*
 * Blends and harmonises the colour sets by applying one function to each colour in turn.
 * ExtraColors does this through mapWith(), which walks a table of member pointers; ToastColors
 * names its four colours directly. Both blend with lerpColor().
 */
#include "core/shell/ExtraColors.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

// Works on the four bytes from blue up to alpha. From 0x00 to 0xFF at t = 0.5 a channel becomes
// 127.5, rounded to 128. The clamp keeps a t outside 0..1 from spilling into the next channel.
Argb ExtraColors::lerpColor(Argb a, Argb b, double t)
{
    Argb out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        const auto c = static_cast<Argb>(std::clamp(std::lround(ca + (cb - ca) * t), 0L, 255L));
        out |= c << shift;
    }
    return out;
}

template <typename F> ExtraColors ExtraColors::mapWith(const ExtraColors &o, F f) const
{
    ExtraColors r;
    // A colour added to the struct has to be listed here too; otherwise the result silently keeps
    // its default value.
    Argb ExtraColors::*fields[] = {
        &ExtraColors::workday,       &ExtraColors::restDay,       &ExtraColors::done,
        &ExtraColors::deleteColor,   &ExtraColors::changeType,    &ExtraColors::pin,
        &ExtraColors::moveCategory,  &ExtraColors::importance,    &ExtraColors::dateExpired,
        &ExtraColors::date,          &ExtraColors::subtask,       &ExtraColors::idle,
        &ExtraColors::priorityLow,   &ExtraColors::priorityMedium, &ExtraColors::priorityHigh,
        &ExtraColors::timeHighlight, &ExtraColors::abandon,       &ExtraColors::archiveAction,
        &ExtraColors::sort,          &ExtraColors::edit,          &ExtraColors::link,
        &ExtraColors::quadrant1,     &ExtraColors::quadrant2,     &ExtraColors::quadrant3,
        &ExtraColors::quadrant4,
    };
    for (auto field : fields) {
        r.*field = f(this->*field, o.*field);
    }
    return r;
}

ExtraColors ExtraColors::lerp(const ExtraColors &other, double t) const
{
    return mapWith(other, [t](Argb a, Argb b) { return lerpColor(a, b, t); });
}

ExtraColors ExtraColors::harmonized(Argb primary) const
{
    // The second argument is not needed here, so the set is paired with itself. A colour equal to
    // `primary` skips the conversion and stays bit for bit the same.
    return mapWith(*this, [primary](Argb a, Argb) { return a == primary ? a : Hct::harmonize(a, primary); });
}

ToastColors ToastColors::lerp(const ToastColors &o, double t) const
{
    return {ExtraColors::lerpColor(info, o.info, t), ExtraColors::lerpColor(success, o.success, t),
            ExtraColors::lerpColor(warning, o.warning, t), ExtraColors::lerpColor(error, o.error, t)};
}

} // namespace tarnwick
