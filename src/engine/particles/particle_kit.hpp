// The particle-emitter kit: named emitters throw particles of named types; each particle is an
// image in the emitter's group that flies, spins, fades and grows by its type's parameters
// (particle_params.hpp) until it dies.
//
// Emission. An emitter has types attached, each at a rate for a duration after a delay.
// startEmitter() restarts every attachment's window from now: after delayMs it emits a particle
// at once and then one every 1000 / rate ms while less than durationMs of the window has gone
// (3/s for 5000 ms gives 15; 100/s for 100 ms gives 10; 30/s for 50 ms gives 2). Windows open
// on the engine's clock and are counted on the time update() is given (the frame step gives it
// that clock's time), so a manual clock and a seeded Rng repeat a run exactly. A start while a
// window is open cuts it: what it emitted stays, the count begins again. A looping emitter
// starts again by itself when its longest window has ended. A frame that passes several
// emission times makes all their particles at once, at the emitter's present place.
//
// Integration, per particle and update, dt = seconds since its previous update (or birth):
//     speed        *= 1 + velocityChange * dt    (the factor held at 0 or above, so one
//                                                 long frame never turns a particle back)
//     gravitySpeed += weight * 980 * dt           (downwards)
//     position     += (direction * speed + (0, gravitySpeed)) * dt
//     rotation     += rotationChange * dt
//     scale        += scaleInSpeed * dt, held at scaleMax when that is above 0
//     alpha        += fadeInSpeed * dt before fadeOutDelay ms of age (capped at 1), and
//                     fadeOutSpeed * dt from then on; without a fadeOutSpeed fading in goes on.
// Direction: rotation 0 points up, 90 right, 180 down, 270 left; a particle flies along its
// emitter's rotation plus a random share of directionVariation centred on it, or with
// randomMotionMode 2 along its own starting rotation. emissionShape 1 places it on a line of
// 2 * emissionRadius through the emitter, across the emitter's direction.
//
// Death. A particle dies at the update where its age reaches lifeTime, its opacity falls below
// 0, its centre leaves the content area (killOutsideScreen), or after killParticle(). Its
// emitter's death listener then hears the type name and the content point of its centre.
// Listeners run after the update's walk: a listener may start, move or stop emitters, kill
// particles, change types or clean everything up; deaths still to be reported after a cleanUp
// are dropped. A particle whose image was removed by someone else (its group left the stage)
// is forgotten without a callback.
//
// Touch. Every particle is a hit-testable image; a touch that begins on it or a finger that
// slides onto it calls its type's touch listener. The touch goes on to the objects below
// unless the listener was set to take it. A killed particle hears no more touches, and a
// touch on it goes on below.
//
// Frames. A type given an image sheet and a list of its frame numbers shows, for each
// particle, one frame of the list chosen at random, at the frame's size (imageWidth and
// imageHeight do not apply); its imagePath is not used.
//
// Ownership. The kit owns its emitters, types and particles; the particles' images belong to
// the emitter's group (the stage when none is given) and their textures to the display tree's
// image cache, one per file. removeEmitter() removes one emitter with the particles it threw,
// cleanUp() and the destructor every one; both without death callbacks. cleanUp() also stops
// the per-frame update. Failures (unknown names, a name taken, an image
// that does not load, bad parameters) log one line on channel "particles" and change nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/slot_map.hpp"
#include "engine/display/image_cache.hpp"
#include "engine/display/image_sheet.hpp"
#include "engine/input/events.hpp"
#include "engine/particles/described_emitter.hpp"
#include "engine/particles/emitter_description.hpp"
#include "engine/particles/particle_params.hpp"

namespace engine {

class Engine;
class Group;
class ImageObject;
class Scope;

struct ParticleDeath {
    std::string typeName;
    Point position;  // content point of the particle's centre
};
struct ParticleTouch {
    const TouchEvent& event;
    std::string typeName;
    ParticleId particle;
};
using ParticleTouchFn = std::function<void(const ParticleTouch&)>;  // never consumes the touch
using ParticleDeathFn = std::function<void(const ParticleDeath&)>;

struct EmitterDef {
    double x = 0, y = 0, rotation = 0;  // in the parent group's space; degrees, 0 up
    bool visible = false;               // shows a small marker where the emitter stands
    bool loop = false;
};

class ParticleKit {
  public:
    ParticleKit(Engine& engine, Rng& rng);
    ~ParticleKit();
    ParticleKit(const ParticleKit&) = delete;
    ParticleKit& operator=(const ParticleKit&) = delete;

    // Particles go into `parent` (the stage when null), drawn above what it held before.
    bool createEmitter(const std::string& name, Group* parent, EmitterDef def);
    bool setEmitterPosition(const std::string& name, double x, double y);
    bool setEmitterRotation(const std::string& name, double degrees);
    // Restarts every attached type's emission window on this emitter (delay, then duration).
    bool startEmitter(const std::string& name);
    // Closes the windows; particles already emitted live on.
    bool stopEmitter(const std::string& name);
    // The emitter, its marker and its live particles go; its name is free again.
    bool removeEmitter(const std::string& name);
    bool setEmitterDeathListener(const std::string& emitter, ParticleDeathFn fn);

    // A type is a copy of the parameter table; see particle_params.hpp.
    bool createParticleType(const std::string& name, const nlohmann::json& params);
    // For the particles emitted from now on. False (logged, unchanged) for an unknown key or a bad value.
    bool setParticleTypeProperty(const std::string& type, const std::string& key,
                                 const nlohmann::json& value);
    // takeTouch: a touch that reaches a live particle of the type stops there.
    bool setParticleTypeTouchListener(const std::string& type, ParticleTouchFn fn, bool takeTouch = false);
    // The same for a listener that belongs to someone else: it is called while the ticket is held
    // and goes when the ticket does, when another listener replaces it or with the type. An
    // unknown type gives an empty ticket (logged).
    Subscription listenToParticleType(const std::string& type, ParticleTouchFn fn, bool takeTouch = false);
    // Particles emitted from now on show frames of the sheet (see the header comment); false
    // (logged, unchanged) for an empty list or a number the sheet does not have.
    bool setParticleTypeFrames(const std::string& type, const ImageSheet& sheet, std::vector<int> frames);
    // Emits `type` from `emitter` at `ratePerSecond` for `durationMs` after `delayMs`, at each start.
    bool attachParticleType(const std::string& emitter, const std::string& type, double ratePerSecond,
                            double durationMs, double delayMs);

    // An emitter made from a description (described_emitter.hpp): a new group in parent (the
    // stage when null) at the source, emitting from the next update on; the kit updates it
    // (starting its auto update) until the group is removed, cleanUp() or the kit goes. Null
    // when the texture does not load (the display says why).
    Group* newEmitter(const EmitterDescription& description, Group* parent = nullptr);
    size_t describedEmitterCount() const { return m_described.size(); }

    // Ends the particle at the next update (with its death callback); nothing for a dead one.
    void killParticle(ParticleId id);

    // A frame step of the engine that calls update(now) once a frame.
    void startAutoUpdate();
    void stopAutoUpdate();
    bool autoUpdating() const { return m_step.active(); }
    // Emits what is due, moves every particle to nowMs and reports the deaths.
    void update(double nowMs);
    // Removes every emitter, type and live particle; no death callbacks; stops auto update.
    void cleanUp();

    size_t liveParticleCount() const { return m_particles.size(); }
    size_t emitterCount() const { return m_emitters.size(); }
    size_t typeCount() const { return m_types.size(); }
    bool hasEmitter(const std::string& name) const { return m_emitters.contains(name); }
    bool hasParticleType(const std::string& name) const { return m_types.contains(name); }
    // The live particles in emission order, and the image of one (null when it is gone).
    std::vector<ParticleId> liveParticles() const;
    ImageObject* particleImage(ParticleId id) const;

  private:
    struct Attachment {
        std::string type;
        double rate = 0, durationMs = 0, delayMs = 0;
        int emitted = 0;
    };
    struct Emitter {
        ObjectId parent;  // empty: the stage
        bool onStage = true;
        double x = 0, y = 0, rotation = 0;
        bool loop = false;
        bool running = false;
        double startedMs = 0;
        ObjectId marker;
        ParticleDeathFn onDeath;
        std::vector<Attachment> attachments;
        bool warnedParentGone = false;
    };
    struct ParticleType {
        ParticleParams params;
        // At most one listener; a new list replaces the old, which leaves its ticket inert.
        std::unique_ptr<ListenerList<ParticleTouchFn>> onTouch;
        bool takeTouch = false;
        std::optional<ImageSheet> sheet;
        std::vector<int> frames;
        // The first image made tells the file and size, so later ones need no file lookup.
        bool imageKnown = false, imageFailed = false;
        std::string resolvedFile;
        ImageCache::Ref image;
        double naturalWidth = 0, naturalHeight = 0;
    };
    struct Particle {
        ObjectId object;
        std::string type, emitter;
        double bornMs = 0, lastMs = 0;
        double x = 0, y = 0;  // centre, in the group's space
        double dirX = 0, dirY = 0, speed = 0, gravitySpeed = 0;
        double rotation = 0, alpha = 1, scale = 1;
        // The type's values at emission: a later change of the type leaves the particle be.
        double velocityChange = 0, weight = 0, rotationChange = 0, fadeInSpeed = 0, fadeOutDelay = 0,
               fadeOutSpeed = 0, scaleInSpeed = 0, scaleMax = 0, lifeTime = 0;
        bool killOutsideScreen = true;
        bool killed = false;
    };
    struct PendingDeath {
        std::string emitter;
        ParticleDeath death;
    };

    Emitter* emitter(const std::string& name, const char* what);
    ParticleType* type(const std::string& name, const char* what);
    Group* groupOf(const std::string& name, Emitter& e);
    void emitDue(const std::string& name, Emitter& e, double nowMs);
    void emitOne(const std::string& emitterName, Emitter& e, Group& group, const std::string& typeName,
                 ParticleType& t, double nowMs);
    ImageObject* makeImage(Group& group, const std::string& typeName, ParticleType& t);
    // Moves the particle to nowMs; false when it has died.
    bool step(Particle& p, ImageObject& img, double nowMs);
    Point contentPoint(const ImageObject& img, const Particle& p) const;
    // Whether the touch is taken.
    bool onTouched(ParticleId id, const TouchEvent& event);
    void removeImage(ObjectId id);
    void placeMarker(Emitter& e);

    Engine& m_engine;
    Rng& m_rng;
    LifetimeToken m_engineAlive;
    std::map<std::string, Emitter> m_emitters;
    std::map<std::string, ParticleType> m_types;
    SlotMap<ParticleTag, Particle> m_particles;
    std::vector<ParticleId> m_order;  // emission order; may hold dead ids until the next update
    std::vector<std::unique_ptr<DescribedEmitter>> m_described;
    Subscription m_step;
    uint64_t m_cleanups = 0;  // tells a report loop that a listener cleaned everything up
    bool m_updating = false;
    // Holds the particles' touch listeners; cleared with the particles.
    std::unique_ptr<Scope> m_scope;
};

}  // namespace engine
