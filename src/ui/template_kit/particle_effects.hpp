// particle_effects: the template's eleven named particle parameter sets (slide_right,
// slide_left, shoot_up, shoot_right, confettiShootUp, confetti, drop, balloon, bubble,
// bubble_pop, pop), in the particle kit's parameter names (particle_params.hpp).
//
// The sets are made once, from the screen size at that moment (some spread their particles
// over half the screen's width or height), and are shared: whoever takes a set holds the
// same table as every other holder, so a change one makes (a sub-particle's colour) is seen
// by all until it is changed again. That is how the template's rewards have always behaved.
// The module owns the sets; holders keep them alive through their shared pointers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ui {

using ParamSet = std::shared_ptr<nlohmann::json>;

class ParticleEffects {
  public:
    // w and h: the content width and height.
    ParticleEffects(double w, double h);

    // The set of that name, or null.
    ParamSet find(const std::string& name) const;
    const std::map<std::string, ParamSet>& sets() const { return m_sets; }

  private:
    std::map<std::string, ParamSet> m_sets;
};

}  // namespace ui
