// Event records of touch, tap, keys, system events and resize, as the game's handlers see them.
// Phases and event types are enums; they become text only where text is the format (scripts,
// tree dumps, logs), through toString / the from...() parsers below, which return nullopt for
// a word they do not know. Key names stay strings: the set of keys is open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
enum class KeyPhase { Down, Up };
enum class SystemEventType { ApplicationStart, ApplicationSuspend, ApplicationResume, ApplicationExit };

// "began", "moved", "ended", "cancelled"; "down", "up"; "applicationStart", ...
const std::string& toString(TouchPhase phase);
const std::string& toString(KeyPhase phase);
const std::string& toString(SystemEventType type);
std::optional<TouchPhase> touchPhaseFromString(std::string_view text);
std::optional<KeyPhase> keyPhaseFromString(std::string_view text);
std::optional<SystemEventType> systemEventTypeFromString(std::string_view text);

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;            // content coordinates
    double xStart = 0, yStart = 0;  // where this touch began
    int64_t id = 0;
    double time = 0;                  // ms since start
    DisplayObject* target = nullptr;  // the object whose listener is called
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    DisplayObject* target = nullptr;
};

struct KeyEvent {
    std::string keyName;  // "back", "c", "deleteBack", ...
    KeyPhase phase = KeyPhase::Down;
};

struct SystemEvent {
    SystemEventType type = SystemEventType::ApplicationStart;
};

struct ResizeEvent {
    int pixelWidth = 0, pixelHeight = 0;
};

struct FrameEvent {
    double time = 0;  // ms since start
    int frame = 0;
};

}  // namespace engine
