// What a platform backend gives the engine: the events of the window (or of a script), and a
// renderer. The SDL backend drives a real window; the headless twin takes injected events and
// draws onto a software surface.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/display/render_backend.hpp"
#include "engine/input/events.hpp"

namespace engine {

struct TouchInput {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;
    int64_t id = 0;
    bool inContentUnits = false;  // false: output pixels
};

struct QuitInput {};

using PlatformEvent = std::variant<TouchInput, KeyEvent, SystemEvent, ResizeEvent, QuitInput>;

class Platform {
  public:
    virtual ~Platform() = default;
    // Appends what happened since the last call.
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    virtual RenderBackend& renderer() = 0;
    virtual bool isHeadless() const = 0;
};

}  // namespace engine
