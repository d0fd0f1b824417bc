// The UI kit's own parental gate `createParentGate`: a full-screen gate of plain shapes (a
// cover at alpha 0.7 that takes every touch, the question a + " + " + b + " = ?" with a from 1
// to 5 and b from 1 to 4, drawn from the gate's own generator, and a 3 by 3 keypad) that slides
// in from the bottom. The first key that a touch ends on decides: the right key turns green,
// clicks and, after 300 ms, the gate slides away and the callback runs; without a callback a
// warning says so and the gate stays, inactive, until its close button. A wrong key turns red,
// plays the error sound, and the gate slides away calling nothing. The close button slides it
// away at any time. Nothing in the game opens this gate; it belongs to the kit.
//
// Ownership: the display tree owns each gate's group; its delays and slides belong to the
// group, so they end with it, and the callback never runs for a gate that is gone. The module
// keeps each open gate's state by the group's handle and removes its gates when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/engine.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "ui/gates/gate_sum.hpp"

namespace foundation {
class Sound;
class Fonts;
}  // namespace foundation

namespace ui {

class Ui;

class KitParentGate {
  public:
    static constexpr int kMaxA = 5, kMaxB = 4;
    static constexpr double kSlideMs = 300, kDelayMs = 300, kGap = 10;

    // sound and fonts may be null (silent; the renderer's font at a fixed size).
    KitParentGate(engine::Engine& engine, foundation::Logger& logger, foundation::Sound* sound,
                  const foundation::ScreenMetrics& screen, const foundation::Fonts* fonts, Ui& kit,
                  uint64_t seed);
    ~KitParentGate();
    KitParentGate(const KitParentGate&) = delete;
    KitParentGate& operator=(const KitParentGate&) = delete;

    // Opens one gate; callback (may be empty) runs after the right answer.
    void createParentGate(std::function<void()> callback);

    // The group of the gate opened last, while it is there.
    engine::Group* lastGate() const;
    // Whether that gate still takes a key.
    bool isActive() const;
    const GateSum& sum() const { return m_sum; }

  private:
    struct Gate {
        int answer = 0;
        bool active = true;
        std::function<void()> callback;
    };
    void onKey(engine::ObjectId gate, int number, engine::RectObject& cell, engine::TextObject& digit);
    // Slides the gate down off the screen, removes it and then runs `then`.
    void slideAway(engine::ObjectId gate, double delayMs, std::function<void()> then);

    engine::Engine& m_engine;
    foundation::Logger& m_logger;
    foundation::Sound* m_sound;
    const foundation::ScreenMetrics& m_screen;
    const foundation::Fonts* m_fonts;
    Ui& m_kit;
    GateRandom m_random;
    GateSum m_sum;
    std::unordered_map<engine::ObjectId, Gate> m_gates;
    engine::ObjectId m_last;
    engine::Subscription m_removal;
};

}  // namespace ui
