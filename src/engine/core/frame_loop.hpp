// The part of the engine that a backend finishing work later needs, and nothing else: the frame
// clock it stamps with, the per-frame steps it pumps itself from, the queue its completions are
// delivered through (on the frame loop, never inside the call that started the work) and the
// log. The engine hands it out (Engine::loop()); what it refers to lives as long as the engine.
#pragma once

#include "engine/core/clock.hpp"
#include "engine/core/frame_step.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"

namespace engine {

struct FrameLoop {
    const Clock& clock;
    FrameSteps& steps;
    TaskQueue& completions;
    const Log& log;
};

}  // namespace engine
