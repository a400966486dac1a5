#pragma once

#include <functional>
#include <string_view>

// Where diagnostic text goes. By default stderr when TARVEL_DEBUG=1, otherwise nowhere; it never
// blocks and never waits for a listener.
namespace platform {

using DebugSink = std::function<void(std::string_view)>;

void debugOutput(std::string_view text);
// Replaces the sink; an empty function restores the default.
void setDebugSink(DebugSink sink);

}  // namespace platform
