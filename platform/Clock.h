#pragma once

#include <cstdint>
#include <functional>

// The millisecond clock: 32 bits, monotonic, wrapping like the system's tick count.
namespace platform {

uint32_t timeMs();
// Replaces the clock (tests); an empty function restores the monotonic one.
void setClock(std::function<uint32_t()> clock);

}  // namespace platform
