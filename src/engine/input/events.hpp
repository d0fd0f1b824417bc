// Event records of touch, tap, keys, system events and resize, as the game's handlers see them.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class DisplayObject;

struct TouchEvent {
    std::string phase;  // "began", "moved", "ended", "cancelled"
    double x = 0, y = 0;            // content coordinates
    double xStart = 0, yStart = 0;  // where this touch began
    int64_t id = 0;
    double time = 0;  // ms since start
    DisplayObject* target = nullptr;  // the object whose listener is called
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    DisplayObject* target = nullptr;
};

struct KeyEvent {
    std::string keyName;  // "back", "c", "deleteBack", ...
    std::string phase;    // "down" or "up"
};

struct SystemEvent {
    std::string type;  // "applicationStart", "applicationSuspend", "applicationResume", "applicationExit"
};

struct ResizeEvent {
    int pixelWidth = 0, pixelHeight = 0;
};

struct FrameEvent {
    double time = 0;   // ms since start
    int frame = 0;
};

}  // namespace engine
