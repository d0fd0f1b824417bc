// One emitter made from an emitter description (emitter_description.hpp), run by the particle
// kit: its particles are images in its own group, whose origin is the emitter's source, so
// moving, hiding or removing the group moves, hides or removes the emitter.
//
// Emission: maxParticles / particleLifespan particles a second from the first update on, never
// more than maxParticles alive, until duration seconds have passed (a negative duration never
// ends). A particle is born at the update that makes it, where the source is, spread by the
// source position variance.
//
// Motion, per particle:
//   gravity type: it leaves at speed along angle; each update adds, per second, gravity, the
//     radial acceleration (away from the source; negative pulls in) and the tangential one
//     (at right angles to it, anticlockwise), then moves it by its velocity;
//   radial type: it circles its birth point at angle, turning rotatePerSecond degrees a second,
//     its radius going linearly from maxRadius to minRadius over its life.
// Colour (tint and opacity), size and image rotation go linearly from their start to their
// finish values over the life; every "Variance" is drawn once per particle, uniformly within
// plus or minus that much, from the kit's random source, so a seed repeats a run exactly.
//
// How it fails: a texture that does not load makes no emitter (the kit says so); a group
// removed by someone else takes its particles with it, and the kit forgets the emitter.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/rng.hpp"
#include "engine/display/display_tree.hpp"
#include "engine/particles/emitter_description.hpp"

namespace engine {

class DescribedEmitter {
  public:
    // The description's texture as its first image found it, so later images need no lookup.
    struct Texture {
        std::string file;  // resolved
        double naturalWidth = 0, naturalHeight = 0;
    };
    DescribedEmitter(DisplayTree& tree, Rng& rng, Group& group, EmitterDescription description,
                     Texture texture, double nowMs);

    // Emits what is due and moves every particle to nowMs; false when the group has gone.
    bool update(double nowMs);
    // Removes the group with its particles.
    void remove();

    ObjectId group() const { return m_group; }
    size_t liveCount() const { return m_particles.size(); }
    bool emitting() const { return m_emitting; }

  private:
    struct Particle {
        ObjectId image;
        double bornMs = 0, lifeMs = 0;
        double x = 0, y = 0;  // from the source, y up
        double vx = 0, vy = 0, radialAccel = 0, tangentialAccel = 0;
        double centreX = 0, centreY = 0, angle = 0, degreesPerSecond = 0, radius = 0, radiusDelta = 0;
        DescribedColor color, colorEnd;
        double size = 0, sizeEnd = 0, rotation = 0, rotationEnd = 0;
    };

    double spread(double value, double variance);
    void emit(Group& group, double nowMs);
    // Moves one particle by dt seconds and shows it at its age; false when it has died.
    bool step(Particle& p, ImageObject& img, double nowMs, double dt);

    DisplayTree& m_tree;
    Rng& m_rng;
    ObjectId m_group;
    EmitterDescription m_d;
    Texture m_texture;
    double m_startMs = 0, m_lastMs = 0;
    double m_owed = 0;  // particles due but not yet made
    bool m_emitting = true;
    std::vector<Particle> m_particles;
};

}  // namespace engine
