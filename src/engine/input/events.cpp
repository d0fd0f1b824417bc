/*
 * Converts touch phases, key phases and system event types to text and back, with one table for
 * each enum. The enumerator's value is the index into its table in both directions, so words must
 * stand in the enum's declared order.
 */
#include "engine/input/events.hpp"

#include <array>

namespace engine {

namespace {

const std::array<std::string, 4> kTouchPhases{"began", "moved", "ended", "cancelled"};
const std::array<std::string, 2> kKeyPhases{"down", "up"};
const std::array<std::string, 4> kSystemTypes{"applicationStart", "applicationSuspend", "applicationResume",
                                              "applicationExit"};

template <class E, size_t N>
std::optional<E> parse(const std::array<std::string, N>& names, std::string_view text) {
    // The match is exact, including case: "ended" is at index 2 and gives TouchPhase::Ended, while
    // "Ended" gives nullopt.
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

const std::string& toString(TouchPhase phase) {
    // at() throws std::out_of_range for a value outside the table.
    return kTouchPhases.at(static_cast<size_t>(phase));
}
const std::string& toString(KeyPhase phase) {
    return kKeyPhases.at(static_cast<size_t>(phase));
}
const std::string& toString(SystemEventType type) {
    return kSystemTypes.at(static_cast<size_t>(type));
}

std::optional<TouchPhase> touchPhaseFromString(std::string_view text) {
    return parse<TouchPhase>(kTouchPhases, text);
}
std::optional<KeyPhase> keyPhaseFromString(std::string_view text) {
    return parse<KeyPhase>(kKeyPhases, text);
}
std::optional<SystemEventType> systemEventTypeFromString(std::string_view text) {
    return parse<SystemEventType>(kSystemTypes, text);
}

}  // namespace engine
