#pragma once

namespace tarnwick {

// The phone platform's branches exist in shared code; the desktop never takes them.
struct MyPlatform
{
    static constexpr bool isOhos() { return false; }
};

} // namespace tarnwick
