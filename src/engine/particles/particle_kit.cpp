/*
 * Runs two kinds of emitter from one update(): named ones, whose particles the kit keeps itself,
 * and described ones, which keep their own. For the named kind, emitDue works out which births are
 * due, emitOne copies the type's parameters into a particle with an image, and step ages it until
 * it dies. Particles live in a slot map, with m_order listing their ids in order of birth; ids and
 * object handles are looked up at each use, since a particle or its image may have gone. Death
 * listeners run only after the walk over the particles.
 */
#include "engine/particles/particle_kit.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/display/display_tree.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scope.hpp"

namespace engine {

namespace {

constexpr const char* kChannel = "particles";
// Emission times sit exactly on frame times on the manual clock: a little slack keeps a
// particle due at 333.333 ms from waiting a frame because of rounding.
constexpr double kSlack = 1e-6;
// A window of absurd rate or a long stall must not freeze the frame making images.
constexpr double kMaxPerUpdate = 1000;
constexpr double kMaxWholeDegrees = 9007199254740992.0;  // 2^53

// Rotation 0 points up, 90 right: y grows downwards.
Point directionOf(double degrees) {
    double r = degrees * M_PI / 180.0;
    return {std::sin(r), -std::cos(r)};
}

// The finite test matters as much as the sign: an infinite or NaN rate or duration would spoil the
// birth counts in emitDue.
bool validAmount(double v) {
    return std::isfinite(v) && v >= 0;
}

}  // namespace

// The lifetime token tells cleanUp() whether the engine is still there, as m_engine is a plain
// reference and the kit may be destroyed after it.
ParticleKit::ParticleKit(Engine& engine, Rng& rng)
    : m_engine(engine),
      m_rng(rng),
      m_engineAlive(engine.lifetime()),
      m_scope(std::make_unique<Scope>(engine)) {}

ParticleKit::~ParticleKit() {
    cleanUp();
}

// Looks an emitter up for the public methods; what is the caller's name, used in the warning. Null
// makes them return false and change nothing.
ParticleKit::Emitter* ParticleKit::emitter(const std::string& name, const char* what) {
    auto it = m_emitters.find(name);
    if (it != m_emitters.end()) return &it->second;
    m_engine.log().warning(kChannel, std::string(what) + ": no emitter named " + name);
    return nullptr;
}

ParticleKit::ParticleType* ParticleKit::type(const std::string& name, const char* what) {
    auto it = m_types.find(name);
    if (it != m_types.end()) return &it->second;
    m_engine.log().warning(kChannel, std::string(what) + ": no particle type named " + name);
    return nullptr;
}

bool ParticleKit::createEmitter(const std::string& name, Group* parent, EmitterDef def) {
    if (m_emitters.contains(name)) {
        m_engine.log().warning(kChannel, "createEmitter: an emitter named " + name + " exists already");
        return false;
    }
    if (parent && parent->isRemoved()) {
        m_engine.log().warning(kChannel,
                               "createEmitter: the group for emitter " + name + " has left the stage");
        return false;
    }
    Emitter e;
    // Remembered apart from the handle, so that "meant for the stage" is not confused with "had a
    // group that is gone".
    e.onStage = parent == nullptr;
    if (parent) e.parent = parent->handle();
    e.x = def.x;
    e.y = def.y;
    e.rotation = def.rotation;
    e.loop = def.loop;
    if (def.visible) {
        // A thin bar standing on the emitter's point and pointing where it emits.
        Group* into = parent ? parent : &m_engine.display().stage();
        RectObject* marker = m_engine.display().newRect(
            into, RectDef{.width = 4, .height = 12, .fill = Color{1, 0.2f, 0.2f, 0.8f}});
        marker->name = name;
        // Anchored at its lower edge, so the bar turns about the emitter's point.
        marker->anchorY = 1;
        e.marker = marker->handle();
    }
    Emitter& stored = m_emitters.emplace(name, std::move(e)).first->second;
    placeMarker(stored);
    return true;
}

// Called after each change of position or rotation. An emitter without a marker, or whose marker
// has gone, still keeps its new values.
void ParticleKit::placeMarker(Emitter& e) {
    if (!e.marker) return;
    if (DisplayObject* m = m_engine.display().find(e.marker)) {
        m->x = e.x;
        m->y = e.y;
        m->rotation = e.rotation;
    }
}

bool ParticleKit::setEmitterPosition(const std::string& name, double x, double y) {
    Emitter* e = emitter(name, "setEmitterPosition");
    if (!e) return false;
    e->x = x;
    e->y = y;
    placeMarker(*e);
    return true;
}

bool ParticleKit::setEmitterRotation(const std::string& name, double degrees) {
    Emitter* e = emitter(name, "setEmitterRotation");
    if (!e) return false;
    e->rotation = degrees;
    placeMarker(*e);
    return true;
}

// Also restarts a running emitter: its windows begin again from now and the birth counts return to
// 0, while particles already alive carry on.
bool ParticleKit::startEmitter(const std::string& name) {
    Emitter* e = emitter(name, "startEmitter");
    if (!e) return false;
    e->running = true;
    e->startedMs = m_engine.clock().nowMs();
    for (Attachment& a : e->attachments) a.emitted = 0;
    return true;
}

// Ends births only; living particles go on moving and ageing under update().
bool ParticleKit::stopEmitter(const std::string& name) {
    Emitter* e = emitter(name, "stopEmitter");
    if (!e) return false;
    e->running = false;
    return true;
}

// Takes the emitter's particles and marker with it, without a call to its death listener. The
// particle types stay for other emitters.
bool ParticleKit::removeEmitter(const std::string& name) {
    auto it = m_emitters.find(name);
    if (it == m_emitters.end()) {
        m_engine.log().warning(kChannel, "removeEmitter: no emitter named " + name);
        return false;
    }
    // Erased from the slots now; their ids stay in m_order until the next update skips them.
    const bool display = m_engineAlive.alive();
    for (ParticleId id : m_order)
        if (Particle* p = m_particles.find(id); p && p->emitter == name) {
            if (display) removeImage(p->object);
            m_particles.erase(id);
        }
    if (display) removeImage(it->second.marker);
    m_emitters.erase(it);
    return true;
}

bool ParticleKit::setEmitterDeathListener(const std::string& name, ParticleDeathFn fn) {
    Emitter* e = emitter(name, "setEmitterDeathListener");
    if (!e) return false;
    // Replaces the earlier listener; an empty function switches the reports off.
    e->onDeath = std::move(fn);
    return true;
}

bool ParticleKit::createParticleType(const std::string& name, const nlohmann::json& params) {
    if (m_types.contains(name)) {
        m_engine.log().warning(kChannel,
                               "createParticleType: a particle type named " + name + " exists already");
        return false;
    }
    ParticleType t;
    t.params = particleParamsFrom(params, m_engine.log(), name);
    m_types.emplace(name, std::move(t));
    return true;
}

// Acts on particles born from now on: emitOne copies the parameters into each particle, so those
// alive keep the values they were born with.
bool ParticleKit::setParticleTypeProperty(const std::string& name, const std::string& key,
                                          const nlohmann::json& value) {
    ParticleType* t = type(name, "setParticleTypeProperty");
    if (!t) return false;
    switch (setParticleParam(t->params, key, value)) {
        case ParamResult::Set:
            break;
        case ParamResult::UnknownKey:
            m_engine.log().warning(
                kChannel, "setParticleTypeProperty: particle type " + name + " has no parameter " + key);
            return false;
        case ParamResult::BadValue:
            m_engine.log().warning(kChannel, "setParticleTypeProperty: bad value for " + key +
                                                 " of particle type " + name + " (" + value.dump() + ")");
            return false;
    }
    // A new path must be looked up again, and a type silenced by a bad file gets another try.
    // Width and height need no such reset, as makeImage reads them for each image.
    if (key == "imagePath") {
        t->imageKnown = false;
        t->imageFailed = false;
    }
    return true;
}

bool ParticleKit::setParticleTypeTouchListener(const std::string& name, ParticleTouchFn fn, bool takeTouch) {
    ParticleType* t = type(name, "setParticleTypeTouchListener");
    if (!t) return false;
    // A fresh list drops the listener set before. Living particles follow the change too, because
    // onTouched looks the type up at each touch.
    t->onTouch = std::make_unique<ListenerList<ParticleTouchFn>>();
    t->onTouch->addForLife(std::move(fn));
    t->takeTouch = takeTouch;
    return true;
}

// Like setParticleTypeTouchListener, except that the listener is tied to the returned
// Subscription. An unknown type gives an empty one.
Subscription ParticleKit::listenToParticleType(const std::string& name, ParticleTouchFn fn, bool takeTouch) {
    ParticleType* t = type(name, "setParticleTypeTouchListener");
    if (!t) return {};
    t->onTouch = std::make_unique<ListenerList<ParticleTouchFn>>();
    t->takeTouch = takeTouch;
    return t->onTouch->add(std::move(fn));
}

bool ParticleKit::setParticleTypeFrames(const std::string& name, const ImageSheet& sheet,
                                        std::vector<int> frames) {
    ParticleType* t = type(name, "setParticleTypeFrames");
    if (!t) return false;
    // Checked before the type is touched, so a refused call leaves its old sheet and frames in
    // place. A frame may be listed twice, which gives it two places in makeImage's draw.
    const bool fits =
        !frames.empty() && std::ranges::all_of(frames, [&](int n) { return sheet.frame(n).has_value(); });
    if (!fits) {
        m_engine.log().warning(kChannel, "setParticleTypeFrames: particle type " + name +
                                             " needs frames that " + sheet.file() + " has");
        return false;
    }
    t->sheet = sheet;
    t->frames = std::move(frames);
    t->imageFailed = false;
    return true;
}

bool ParticleKit::attachParticleType(const std::string& emitterName, const std::string& typeName,
                                     double ratePerSecond, double durationMs, double delayMs) {
    Emitter* e = emitter(emitterName, "attachParticleType");
    if (!e || !type(typeName, "attachParticleType")) return false;
    if (!validAmount(ratePerSecond) || !validAmount(durationMs) || !validAmount(delayMs)) {
        m_engine.log().warning(kChannel, "attachParticleType: rate, duration and delay of " + typeName +
                                             " on " + emitterName + " must be numbers of 0 or more");
        return false;
    }
    // The type is kept by name and looked up at each emission. An attachment added to a running
    // emitter still counts its delay from that emitter's start, so births already due come with
    // the next update.
    e->attachments.push_back({typeName, ratePerSecond, durationMs, delayMs, 0});
    return true;
}

// Makes a described emitter and starts the frame step itself, as the emitter lives only through
// update(). The returned group is its handle for the caller: removing it ends the emitter at the
// next update.
Group* ParticleKit::newEmitter(const EmitterDescription& description, Group* parent) {
    DisplayTree& tree = m_engine.display();
    Group* group = tree.newGroup(parent);
    // The first image tells whether the texture loads and what size it is.
    ImageObject* probe = tree.newImage(group, {.file = description.textureFileName});
    if (!probe) {
        group->removeSelf();
        return nullptr;
    }
    // Copied out before the probe is removed; emit() then builds its images from these values.
    DescribedEmitter::Texture texture{probe->resolvedFile.string(), probe->naturalWidth,
                                      probe->naturalHeight};
    probe->removeSelf();
    m_described.push_back(std::make_unique<DescribedEmitter>(tree, m_rng, *group, description,
                                                             std::move(texture), m_engine.clock().nowMs()));
    startAutoUpdate();
    return group;
}

// Only marks the particle. The next update reports the death at its last position and removes it,
// so a call from a listener does not disturb m_order. An id that is no longer known is ignored.
void ParticleKit::killParticle(ParticleId id) {
    if (Particle* p = m_particles.find(id)) p->killed = true;
}

void ParticleKit::startAutoUpdate() {
    // One subscription at most; a second would run update() twice a frame.
    if (m_step.active()) return;
    m_step = m_engine.frameSteps().add([this](double nowMs) { update(nowMs); });
}

void ParticleKit::stopAutoUpdate() {
    m_step.reset();
}

// Gives the group for new particles, or null once the parent has left. The warning comes once per
// emitter, even if it is started again.
Group* ParticleKit::groupOf(const std::string& name, Emitter& e) {
    if (e.onStage) return &m_engine.display().stage();
    auto* g = m_engine.display().find<Group>(e.parent);
    if (g && !g->isRemoved()) return g;
    if (!e.warnedParentGone) {
        e.warnedParentGone = true;
        m_engine.log().warning(kChannel, "emitter " + name + " emits nothing: its group has left the stage");
    }
    return nullptr;
}

void ParticleKit::emitDue(const std::string& name, Emitter& e, double nowMs) {
    if (!e.running) return;
    Group* group = groupOf(name, e);
    if (!group) {
        // Stopped for good rather than tried at each frame; startEmitter can set it running again.
        e.running = false;
        return;
    }
    double elapsed = nowMs - e.startedMs;
    double cycle = 0;
    for (Attachment& a : e.attachments) {
        // Taken before the checks below, so an attachment with rate 0 makes no particles but still
        // lengthens the cycle, as a pause would.
        cycle = std::max(cycle, a.delayMs + a.durationMs);
        double t = elapsed - a.delayMs;
        if (a.rate <= 0 || a.durationMs <= 0 || t < -kSlack) continue;
        // Particle k of the window is due at k * 1000 / rate ms, for every k of the window.
        double total = std::ceil(a.durationMs * a.rate / 1000 - kSlack);
        // Births due so far, the one at time 0 included. At rate 3, t = 340 ms gives floor(1.02) +
        // 1 = 2, for the births at 0 and 333.3 ms. The total stops births outside the window: 1000
        // ms allows 3, and 1100 ms allows 4, the last one due at 1000 ms.
        double due = std::min(total, std::floor(t * a.rate / 1000 + kSlack) + 1);
        // Births held back by this cap follow in later updates while the cycle lasts; those still
        // waiting at its end are dropped.
        due = std::min(due, a.emitted + kMaxPerUpdate);
        auto it = m_types.find(a.type);
        // The count advances even when no image can be made, so a type with a bad file does not
        // pile up births for later.
        for (; a.emitted < due; ++a.emitted)
            if (it != m_types.end()) emitOne(name, e, *group, a.type, it->second, nowMs);
    }
    if (elapsed + kSlack < cycle) return;
    if (e.loop && cycle > 0) {
        // Moves the start by whole cycles and so keeps the phase: with a cycle of 1000 ms and 2500
        // elapsed it moves 2000, leaving 500. Cycles passed over in a stall are not made up. The
        // test for cycle > 0 guards this division.
        e.startedMs += cycle * std::floor((elapsed + kSlack) / cycle);
        for (Attachment& a : e.attachments) a.emitted = 0;
    } else {
        e.running = false;
    }
}

// Has three sources: a frame drawn from the sheet, which goes before imagePath; the first image of
// a path, which finds the file and its natural size; and later images, built from what the first
// one found. A failure silences the type, so a bad file is not tried at each birth.
ImageObject* ParticleKit::makeImage(Group& group, const std::string& typeName, ParticleType& t) {
    if (t.imageFailed) return nullptr;
    DisplayTree& tree = m_engine.display();
    const ParticleParams& pp = t.params;
    ImageObject* img = nullptr;
    if (t.sheet) {
        const int last = static_cast<int>(t.frames.size()) - 1;
        img = tree.newImage(&group, *t.sheet, t.frames[static_cast<size_t>(m_rng.range(0, last))]);
        if (!img) {
            t.imageFailed = true;  // the sheet's file went bad; the tree said so
            return nullptr;
        }
    } else if (!t.imageKnown) {
        ImageDef def{.file = pp.imagePath};
        if (pp.imageWidth > 0) def.width = pp.imageWidth;
        if (pp.imageHeight > 0) def.height = pp.imageHeight;
        img = tree.newImage(&group, def);
        if (!img) {
            // The tree said why; the type stays silent until its image is changed.
            t.imageFailed = true;
            return nullptr;
        }
        t.imageKnown = true;
        t.resolvedFile = img->resolvedFile.string();
        t.naturalWidth = img->naturalWidth;
        t.naturalHeight = img->naturalHeight;
    } else {
        // The same file as the first: its texture from the cache, without looking for the file.
        auto ref = tree.images().acquire(t.resolvedFile);
        if (!ref) {
            t.imageFailed = true;
            return nullptr;
        }
        auto made = std::make_unique<ImageObject>(tree);
        made->imagePath = pp.imagePath;
        made->resolvedFile = t.resolvedFile;
        made->setImage(*ref);
        made->naturalWidth = t.naturalWidth;
        made->naturalHeight = t.naturalHeight;
        made->width = pp.imageWidth > 0 ? pp.imageWidth : t.naturalWidth;
        made->height = pp.imageHeight > 0 ? pp.imageHeight : t.naturalHeight;
        img = static_cast<ImageObject*>(group.insert(std::move(made)));
    }
    img->name = typeName;
    // Needed for onTouched, which emitOne attaches to this image.
    img->isHitTestable = true;
    return img;
}

void ParticleKit::emitOne(const std::string& emitterName, Emitter& e, Group& group,
                          const std::string& typeName, ParticleType& t, double nowMs) {
    ImageObject* img = makeImage(group, typeName, t);
    if (!img) return;
    const ParticleParams& pp = t.params;
    Particle p;
    // At right angles to the emitting direction. Shape 1 spreads births along that line, up to
    // emissionRadius to either side: radius 20 and a roll of 0.75 give an offset of 10.
    Point across = directionOf(e.rotation + 90);
    double offset = pp.emissionShape == 1 ? (m_rng.unit() * 2 - 1) * pp.emissionRadius : 0;
    p.x = e.x + across.x * offset;
    p.y = e.y + across.y * offset;
    // Held where a double still counts whole degrees, so that converting it is defined.
    const double variation = std::min(pp.rotationVariation, kMaxWholeDegrees);
    // Whole degrees from 1 up to the variation; below 1 there is no turn and no roll. As rolls are
    // shared, adding or moving one changes what a seed gives from there on.
    int64_t turn = variation >= 1 ? m_rng.range(1, static_cast<int64_t>(variation)) : 0;
    p.rotation = e.rotation + pp.rotationStart + static_cast<double>(turn);
    // Mode 2 flies the way the image points. Otherwise the heading varies by half of
    // directionVariation to either side: 30 means -15 to +15 degrees.
    double heading =
        pp.randomMotionMode == 2 ? p.rotation : e.rotation + (m_rng.unit() - 0.5) * pp.directionVariation;
    Point dir = directionOf(heading);
    p.dirX = dir.x;
    p.dirY = dir.y;
    // Unlike the direction, speed, alpha and scale vary one way only, from the start value to
    // start plus variation.
    p.speed = pp.velocityStart + m_rng.unit() * pp.velocityVariation;
    p.alpha = std::min(1.0, pp.alphaStart + m_rng.unit() * pp.alphaVariation);
    p.scale = std::max(0.0, pp.scaleStart + m_rng.unit() * pp.scaleVariation);
    if (pp.scaleMax > 0) p.scale = std::min(p.scale, pp.scaleMax);
    p.velocityChange = pp.velocityChange;
    p.weight = pp.weight;
    p.rotationChange = pp.rotationChange;
    p.fadeInSpeed = pp.fadeInSpeed;
    p.fadeOutDelay = pp.fadeOutDelay;
    p.fadeOutSpeed = pp.fadeOutSpeed;
    p.scaleInSpeed = pp.scaleInSpeed;
    p.scaleMax = pp.scaleMax;
    p.lifeTime = pp.lifeTime;
    p.killOutsideScreen = pp.killOutsideScreen;
    p.object = img->handle();
    p.type = typeName;
    p.emitter = emitterName;
    // With both times equal, the walk later in the same update steps the new particle by 0
    // seconds.
    p.bornMs = p.lastMs = nowMs;

    img->x = p.x;
    img->y = p.y;
    img->rotation = p.rotation;
    img->alpha = std::clamp(p.alpha, 0.0, 1.0);
    img->xScale = img->yScale = p.scale;
    img->fill = pp.colorStart;

    ParticleId id = m_particles.insert(std::move(p));
    m_order.push_back(id);
    // Captures the id and not a pointer, since the particle may be gone, or moved in its storage,
    // when a touch comes.
    m_scope->listen(*img, [this, id](const TouchEvent& event) { return onTouched(id, event); });
}

// Advances a particle to nowMs and writes it to its image; false means it has died. The image is
// written before the tests, so a dying particle has its final position when update() reports it.
bool ParticleKit::step(Particle& p, ImageObject& img, double nowMs) {
    double ageBefore = p.lastMs - p.bornMs;
    double dt = std::max(0.0, nowMs - p.lastMs) / 1000.0;
    p.lastMs = std::max(p.lastMs, nowMs);

    // The factor is held at 0 or more, so strong braking stops a particle instead of turning it
    // round: -20 over 0.1 s would give -1.
    p.speed *= std::max(0.0, 1 + p.velocityChange * dt);
    // Falling speed is kept apart from the speed along the heading, so velocityChange does not
    // brake it. A weight of 1 adds 980 units per second each second, downwards; a negative weight
    // rises.
    p.gravitySpeed += p.weight * 980 * dt;
    p.x += p.dirX * p.speed * dt;
    p.y += (p.dirY * p.speed + p.gravitySpeed) * dt;
    p.rotation += p.rotationChange * dt;

    // Fading in stops at fadeOutDelay only when there is a fading out to follow; the step
    // that crosses the delay fades in for its first part and out for the rest.
    double fadeInFor = dt;
    // With a delay of 1000 ms, an age of 990 and a step of 20 ms, fading in gets 10 ms and fading
    // out the other 10.
    if (p.fadeOutSpeed != 0) fadeInFor = std::clamp((p.fadeOutDelay - ageBefore) / 1000.0, 0.0, dt);
    if (p.fadeInSpeed != 0 && fadeInFor > 0) {
        p.alpha += p.fadeInSpeed * fadeInFor;
        if (p.fadeInSpeed > 0) p.alpha = std::min(p.alpha, 1.0);
    }
    // The speed is added, so fading out takes a negative fadeOutSpeed.
    p.alpha += p.fadeOutSpeed * (dt - fadeInFor);

    p.scale = std::max(0.0, p.scale + p.scaleInSpeed * dt);
    if (p.scaleMax > 0) p.scale = std::min(p.scale, p.scaleMax);

    img.x = p.x;
    img.y = p.y;
    img.rotation = p.rotation;
    img.alpha = std::clamp(p.alpha, 0.0, 1.0);
    img.xScale = img.yScale = p.scale;

    // p.alpha is left unclamped below for this test; only the image's copy is held in 0..1.
    // Exactly 0 survives, so a particle can start invisible and fade in.
    if (p.lastMs - p.bornMs + kSlack >= p.lifeTime || p.alpha < 0) return false;
    if (p.killOutsideScreen) {
        // Judged by the particle's own point, not by the bounds of its image.
        Point c = contentPoint(img, p);
        if (c.x < 0 || c.y < 0 || c.x > m_engine.contentWidth() || c.y > m_engine.contentHeight())
            return false;
    }
    return true;
}

Point ParticleKit::contentPoint(const ImageObject& img, const Particle& p) const {
    // Up to the stage, not through it: content points are the stage's own coordinates.
    const DisplayObject* stage = &m_engine.display().stage();
    Affine t;
    // Each parent's transform goes on the left, so the point passes through the innermost group
    // first and the outermost last.
    for (const DisplayObject* g = img.parent(); g && g != stage; g = g->parent()) t = g->localTransform() * t;
    return t.apply({p.x, p.y});
}

// Births come before the walk, so new particles are placed and tested in the same update. The walk
// keeps survivors in order by moving them to the front of m_order: of A, B, C with B dead, A and C
// remain and kept is 2.
void ParticleKit::update(double nowMs) {
    if (m_updating) return;  // a death listener asking for an update gets the one running
    m_updating = true;
    for (auto& [name, e] : m_emitters) emitDue(name, e, nowMs);
    std::erase_if(m_described, [nowMs](const auto& d) { return !d->update(nowMs); });

    DisplayTree& tree = m_engine.display();
    std::vector<PendingDeath> deaths;
    size_t kept = 0;
    for (ParticleId id : m_order) {
        Particle* p = m_particles.find(id);
        if (!p) continue;
        auto* img = tree.find<ImageObject>(p->object);
        if (!img || img->isRemoved()) {
            m_particles.erase(id);  // its group went: nobody is told
            continue;
        }
        if (!p->killed && step(*p, *img, nowMs)) {
            m_order[kept++] = id;
            continue;
        }
        // Gathered before the image is removed, since contentPoint climbs its parents, and before
        // the erase that ends p.
        deaths.push_back({p->emitter, {p->type, contentPoint(*img, *p)}});
        img->removeSelf();
        m_particles.erase(id);
    }
    m_order.resize(kept);

    // Listeners run after the walk, so they may change anything; a cleanUp drops the rest.
    uint64_t cleanups = m_cleanups;
    for (const PendingDeath& d : deaths) {
        if (m_cleanups != cleanups) break;
        // Looked up by name for each death, because an earlier listener may have removed the
        // emitter or its listener.
        auto it = m_emitters.find(d.emitter);
        if (it == m_emitters.end() || !it->second.onDeath) continue;
        ParticleDeathFn fn = it->second.onDeath;  // it may replace itself
        fn(d.death);
    }
    m_updating = false;
}

// Answers a touch on a particle's image; the result is the type's takeTouch. A particle marked by
// killParticle no longer answers, though its image stays until the next update.
bool ParticleKit::onTouched(ParticleId id, const TouchEvent& event) {
    Particle* p = m_particles.find(id);
    if (!p || p->killed) return false;
    auto it = m_types.find(p->type);
    if (it == m_types.end() || !it->second.onTouch) return false;
    // Copies: the listener may clean everything up, this particle and its type with it.
    ParticleTouchFn fn;
    it->second.onTouch->walk([&](const ParticleTouchFn& f) {
        fn = f;
        return true;
    });
    if (!fn) return false;
    const bool take = it->second.takeTouch;
    std::string typeName = p->type;
    // Called after walk() has returned, so a listener that replaces the type's list does not
    // destroy it in mid-walk.
    fn(ParticleTouch{event, typeName, id});
    return take;
}

void ParticleKit::removeImage(ObjectId id) {
    if (DisplayObject* o = m_engine.display().find(id)) o->removeSelf();
}

// Returns the kit to empty without reporting deaths; names can then be used again, and automatic
// updates need a new start. The counter tells an update() in progress to drop its remaining
// reports. With the engine gone, the removal of images is skipped, as it goes through m_engine.
void ParticleKit::cleanUp() {
    ++m_cleanups;
    m_step.reset();
    bool display = m_engineAlive.alive();
    for (ParticleId id : m_order) {
        if (Particle* p = m_particles.find(id))
            if (display) removeImage(p->object);
        m_particles.erase(id);  // erased one by one, so old ids never name a later particle
    }
    m_order.clear();
    if (display) {
        for (auto& [name, e] : m_emitters) removeImage(e.marker);
        for (auto& d : m_described) d->remove();
    }
    m_described.clear();
    m_emitters.clear();
    m_types.clear();
    m_scope->clear();
}

// In order of birth. The lookup passes over ids that removeEmitter left in m_order; particles
// marked by killParticle still count until the next update.
std::vector<ParticleId> ParticleKit::liveParticles() const {
    std::vector<ParticleId> out;
    for (ParticleId id : m_order)
        if (m_particles.find(id)) out.push_back(id);
    return out;
}

// Null when the particle has gone or its image can no longer be found.
ImageObject* ParticleKit::particleImage(ParticleId id) const {
    const Particle* p = m_particles.find(id);
    return p ? m_engine.display().find<ImageObject>(p->object) : nullptr;
}

}  // namespace engine
