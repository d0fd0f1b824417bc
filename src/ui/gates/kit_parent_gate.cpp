/*
 * Builds a modal sum gate out of plain shapes and runs a callback after the right key.
 * createParentGate() draws the sum, stores answer and callback in m_gates under the group's handle
 * and slides the group in. A pressed key goes to onKey(), which judges it, and on to slideAway(),
 * which removes the group and then runs the callback. Listeners and transitions carry the handle,
 * not a pointer, and look the gate up again, since its group can be removed in the meantime.
 */
#include "ui/gates/kit_parent_gate.hpp"

#include <algorithm>

#include "engine/display/text_object.hpp"
#include "engine/input/press_rule.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/text/fonts.hpp"
#include "foundation/util/extensions.hpp"
#include "ui/kit/ui_kit.hpp"

namespace ui {

KitParentGate::KitParentGate(engine::Engine& engine, foundation::Logger& logger, foundation::Sound* sound,
                             const foundation::ScreenMetrics& screen, const foundation::Fonts* fonts, Ui& kit,
                             uint64_t seed)
    : m_engine(engine),
      m_logger(logger),
      m_sound(sound),
      m_screen(screen),
      m_fonts(fonts),
      m_kit(kit),
      m_random(seed) {
    // Whoever removes a gate's group, its state goes with it. The handle of an object that is no
    // gate erases nothing.
    m_removal =
        engine.display().onRemoved([this](engine::DisplayObject& obj) { m_gates.erase(obj.handle()); });
}

KitParentGate::~KitParentGate() {
    std::vector<engine::ObjectId> open;
    for (const auto& [id, gate] : m_gates) open.push_back(id);
    // Dropping the listener first keeps the removals below from calling back into m_gates while
    // the module is being destroyed.
    m_removal = {};
    for (engine::ObjectId id : open)
        if (auto* g = m_engine.display().find(id); g && !g->isRemoved()) g->removeSelf();
}

engine::Group* KitParentGate::lastGate() const {
    auto* g = m_engine.display().find<engine::Group>(m_last);
    return g && !g->isRemoved() ? g : nullptr;
}

bool KitParentGate::isActive() const {
    auto it = m_gates.find(m_last);
    return it != m_gates.end() && it->second.active;
}

void KitParentGate::createParentGate(std::function<void()> callback) {
    auto& tree = m_engine.display();
    const double w = m_screen.w, h = m_screen.h;
    auto color = [this](const char* text) {
        return foundation::toColor(foundation::hexcolor(text, m_logger));
    };
    const std::string font = m_fonts ? m_fonts->defaultFont() : std::string();

    engine::Group* group = tree.newGroup();
    group->name = "parentGate";
    m_sum = m_random.draw(kMaxA, kMaxB);
    // The answer is kept per gate because the next gate opened overwrites m_sum. It lies between 1
    // + 1 = 2 and 5 + 4 = 9, so one of the nine keys always matches.
    m_gates[group->handle()] = {m_sum.answer(), true, std::move(callback)};
    m_last = group->handle();

    auto* cover = tree.newRect(
        group,
        {.x = m_screen.centerX, .y = m_screen.centerY, .width = w, .height = h, .fill = color("#000000")});
    cover->alpha = 0.7;
    cover->isHitTestable = true;
    cover->addTouchListener([](const engine::TouchEvent&) { return true; });
    cover->addTapListener([](const engine::TapEvent&) { return true; });
    m_engine.touch().setExclusiveTouch(*cover);

    auto* question = tree.newText(group, {.text = m_sum.question() + " = ?",
                                          .x = m_screen.centerX,
                                          .y = m_screen.centerY / 2,
                                          .font = font,
                                          .fontSize = 32,
                                          .fill = color("#ffffff")});

    // Three cells and two gaps must fit into 80 percent of the width and into half the height, and
    // taking the smaller result keeps the cells square. A screen of 320 by 480 gives min(78.7,
    // 73.3) = 73.3.
    const double cell = std::min((0.8 * w - 2 * kGap) / 3, (h / 2 - 2 * kGap) / 3);
    const int fitted = m_fonts ? m_fonts->getOptimalSize(font, "10", 0.7 * cell, 0.7 * cell) : 14;
    const double digitSize = static_cast<double>(std::max(1, fitted));
    engine::Group* keypad = tree.newGroup(group);
    const engine::ObjectId gateId = group->handle();
    for (int n = 1; n <= 9; ++n) {
        // Column and row count from 1: key 6 gives c = 5 % 3 + 1 = 3 and r = 5 / 3 + 1 = 2.
        const int c = (n - 1) % 3 + 1, r = (n - 1) / 3 + 1;
        engine::Group* key = tree.newGroup(keypad);
        key->name = std::to_string(n);
        key->x = (c - 1) * (cell + kGap) + cell / 2;
        key->y = kGap + (r - 1) * (cell + kGap) + cell / 2;
        auto* square = tree.newRect(key, {.width = cell, .height = cell, .cornerRadius = 4});
        auto* digit = tree.newText(
            key, {.text = std::to_string(n), .font = font, .fontSize = digitSize, .fill = color("#607D8B")});
        // The press state starts afresh with each event and no focus is taken, so the key that a
        // touch ends on counts. square and digit are children of key and belong to the same gate
        // as this listener.
        key->addTouchListener([this, gateId, n, square, digit](const engine::TouchEvent& e) {
            engine::PressState state;
            const engine::PressStep press = engine::pressStep(e, state, {.focus = false});
            if (press.pressed) onKey(gateId, n, *square, *digit);
            return press.taken;
        });
    }
    // Measured once all keys are in, since the bounds grow with them. The first row has a kGap of
    // its own above it, so it starts 20 units below the question.
    const engine::Rect pad = keypad->localBounds();
    keypad->x = m_screen.centerX - pad.width / 2;
    keypad->y = question->y + question->height / 2 + kGap;

    const double side = h / 11;
    IconButton* close = m_kit.createIconButton(
        "close", "red", [this, gateId](const engine::TouchEvent&) { slideAway(gateId, 0, {}); }, side, side,
        false, false, true, group);
    close->x = w - 5 - side / 2;
    close->y = 5 + side / 2;

    group->y = h;
    m_engine.transitionTo(*group, {.time = kSlideMs, .y = 0.0});
}

void KitParentGate::onKey(engine::ObjectId gateId, int number, engine::RectObject& cell,
                          engine::TextObject& digit) {
    auto it = m_gates.find(gateId);
    if (it == m_gates.end() || !it->second.active) return;
    Gate& gate = it->second;
    // Cleared before anything else, so a second key pressed during the delay or the slide is
    // ignored.
    gate.active = false;
    digit.fill = foundation::toColor(foundation::hexcolor("#ffffff", m_logger));
    if (number == gate.answer) {
        cell.fill = foundation::toColor(foundation::hexcolor("#388E3C", m_logger));
        m_logger.log("ui", std::to_string(number) + " is the correct answer");
        if (m_sound) m_sound->loadAndPlaySound("clicks", "click");
        if (!gate.callback) {
            m_logger.warning("ui", "no callback issued");
            return;
        }
        // The callback is passed on as a copy, since removing the group erases this Gate before
        // the callback runs. That happens 600 ms after the press: 300 of delay and 300 of slide.
        slideAway(gateId, kDelayMs, gate.callback);
        return;
    }
    cell.fill = foundation::toColor(foundation::hexcolor("#D62E5C", m_logger));
    m_logger.debug("ui", std::to_string(number) + " is NOT the correct answer");
    if (m_sound) m_sound->loadAndPlaySound("clicks", "error");
    slideAway(gateId, kDelayMs, {});
}

void KitParentGate::slideAway(engine::ObjectId gateId, double delayMs, std::function<void()> then) {
    auto* group = m_engine.display().find(gateId);
    if (!group || group->isRemoved()) return;
    // The opening slide may still be running; without the cancel two transitions would pull on y
    // at once.
    m_engine.transitions().cancel(*group);
    m_engine.transitionTo(*group, {.time = kSlideMs,
                                   .delay = delayMs,
                                   .y = m_screen.h,
                                   .onComplete = [this, gateId, then = std::move(then)] {
                                       if (auto* g = m_engine.display().find(gateId); g && !g->isRemoved())
                                           g->removeSelf();
                                       if (then) then();
                                   }});
}

}  // namespace ui
