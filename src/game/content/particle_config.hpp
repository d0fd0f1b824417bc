// ParticleConfig: the thirteen reward-particle entries that a completed picture
// releases, keyed by name, and the burst tints ParticleColors. Parameter tables are in the
// particle kit's format: JSON objects keyed by the legend's names (imageWidth, lifeTime,
// velocityStart, ...); a parameter a table leaves out takes the kit's default.
//
// Every entry carries its own copy of the one rising table and of the one burst table, so a
// caller that writes imagePath or TouchListener for a build copies the entry's table and
// changes the copy; the config itself never changes after it is made. The rising table's
// emissionRadius is half the content width at the moment the config is made (the scratch
// engine makes it when it first loads).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"

namespace game {

class ParticleConfig {
  public:
    // Folder of every image and pop sound an entry names.
    static constexpr const char* kFolder = "Resource/Images/Particles/";
    // The winParticle that draws an entry at random each time a picture is built.
    static constexpr const char* kRandom = "random";

    explicit ParticleConfig(double contentWidth);

    // Key -> {name: [image files], params: rising table, position: "bottom", sound: pop file,
    //         subParticle: {name: image file, params: burst table}}.
    const nlohmann::json& particles() const { return m_particles; }
    // Particle image name -> [red, green, blue] as fractions from 0 to 1.
    const nlohmann::json& ParticleColors() const { return m_colors; }

    // The entry of a key, or null when there is none.
    const nlohmann::json* entry(const std::string& key) const;
    // The key a pack's winParticle stands for: itself, or for "random" one of all thirteen keys.
    std::string resolve(const std::string& winParticle, engine::Rng& rng) const;

    // The thirteen keys in the order the game lists them.
    static const std::vector<std::string>& keys();
    // The reward particles' table: rising from the bottom across the width.
    static nlohmann::json risingParams(double contentWidth);
    // The burst released where a reward particle dies.
    static nlohmann::json burstParams();

  private:
    nlohmann::json m_particles;
    nlohmann::json m_colors;
};

}  // namespace game
