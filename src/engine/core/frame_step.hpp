// The per-frame steps later layers register on the engine (particles, audio, HTTP pumps): each
// runs once a frame with the frame clock's time, after the animations and before the
// completions are delivered. A subsystem that pumps itself takes this list, not the engine.
#pragma once

#include <functional>

#include "engine/core/listener_list.hpp"

namespace engine {

using FrameStep = std::function<void(double nowMs)>;
using FrameSteps = ListenerList<FrameStep>;

}  // namespace engine
