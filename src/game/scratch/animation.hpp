// Animation: the reward animation a pack may name with winAnimation (no shipped pack names one).
// The scratch engine makes one per picture with the scene view and the pack's entry of
// RewardsConfig, calls move() at a completion without title, reset() on restart and cleanup()
// before it forgets it. This one shows nothing: it keeps what it was given and counts the calls,
// so the engine's use of it can be seen. It makes no display objects, so cleanup has nothing to
// remove and nothing it holds can outlive the view.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/display/display_object.hpp"

namespace game {

class Animation {
  public:
    Animation(engine::Group* view, nlohmann::json reward) : m_view(view), m_reward(std::move(reward)) {}

    void move() { ++m_moves; }
    void reset() { ++m_resets; }
    void cleanup() {
        ++m_cleanups;
        m_view = nullptr;
    }

    const nlohmann::json& reward() const { return m_reward; }
    engine::Group* view() const { return m_view; }
    int moves() const { return m_moves; }
    int resets() const { return m_resets; }
    int cleanups() const { return m_cleanups; }

  private:
    engine::Group* m_view;
    nlohmann::json m_reward;
    int m_moves = 0, m_resets = 0, m_cleanups = 0;
};

}  // namespace game
