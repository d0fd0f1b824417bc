/*
 * Runs one described emitter as a set of images in a group, driven by update(). Each update first
 * ages and moves the living particles, then turns the elapsed time into owed births and makes them
 * through emit(). Both paths end in step(), which computes a particle's state and writes it to its
 * image. The group and the images are held by handle and looked up anew at each update, so their
 * removal elsewhere is noticed there.
 */
#include "engine/particles/described_emitter.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/display/image_object.hpp"

namespace engine {

namespace {

// Due times fall on frame times of the manual clock; a little slack keeps rounding from
// holding a particle back a frame.
constexpr double kSlack = 1e-9;

double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

double lerp(double from, double to, double share) {
    return from + (to - from) * share;
}

double fraction(double v) {
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

DescribedEmitter::DescribedEmitter(DisplayTree& tree, Rng& rng, Group& group, EmitterDescription description,
                                   Texture texture, double nowMs)
    : m_tree(tree),
      m_rng(rng),
      m_group(group.handle()),
      m_d(std::move(description)),
      m_texture(std::move(texture)),
      m_startMs(nowMs),
      m_lastMs(nowMs) {}

// Maps a roll of 0..1 to -1..1 and scales it: value 10, variance 3 and a roll of 0.75 give 11.5. A
// variance of 0 draws nothing, so which variances are set, and the order of the calls, decide what
// a seed produces.
double DescribedEmitter::spread(double value, double variance) {
    if (variance == 0) return value;
    return value + variance * (m_rng.unit() * 2 - 1);
}

void DescribedEmitter::emit(Group& group, double nowMs) {
    Particle p;
    p.bornMs = nowMs;
    p.lifeMs = spread(m_d.particleLifespan, m_d.particleLifespanVariance) * 1000;
    // Written as a negation so that NaN is refused too; the divisions by lifeMs below and in
    // step() rely on it being positive.
    if (!(p.lifeMs > 0)) return;  // a particle with no life is never seen
    p.x = spread(0, m_d.sourcePositionVariancex);
    p.y = spread(0, m_d.sourcePositionVariancey);
    const double angle = radians(spread(m_d.angle, m_d.angleVariance));
    if (m_d.emitterType == EmitterDescription::Type::Gravity) {
        const double speed = spread(m_d.speed, m_d.speedVariance);
        p.vx = std::cos(angle) * speed;
        p.vy = std::sin(angle) * speed;
        p.radialAccel = spread(m_d.radialAcceleration, m_d.radialAccelVariance);
        p.tangentialAccel = spread(m_d.tangentialAcceleration, m_d.tangentialAccelVariance);
    } else {
        p.centreX = p.x;
        p.centreY = p.y;
        p.angle = angle;
        p.degreesPerSecond = spread(m_d.rotatePerSecond, m_d.rotatePerSecondVariance);
        p.radius = spread(m_d.maxRadius, m_d.maxRadiusVariance);
        // Change of radius per second: from 100 to 0 over a life of 2 s is -50. The end radius is
        // drawn here, once, so step() needs no further roll.
        p.radiusDelta = (spread(m_d.minRadius, m_d.minRadiusVariance) - p.radius) / (p.lifeMs / 1000);
        p.x = p.centreX + std::cos(angle) * p.radius;
        p.y = p.centreY + std::sin(angle) * p.radius;
    }
    auto colour = [this](const DescribedColor& c, const DescribedColor& v) {
        // A braced list is evaluated left to right, which fixes the order of the rolls as r, g, b,
        // a.
        return DescribedColor{fraction(spread(c.r, v.r)), fraction(spread(c.g, v.g)),
                              fraction(spread(c.b, v.b)), fraction(spread(c.a, v.a))};
    };
    p.color = colour(m_d.startColor, m_d.startColorVariance);
    p.colorEnd = colour(m_d.finishColor, m_d.finishColorVariance);
    p.size = std::max(0.0, spread(m_d.startParticleSize, m_d.startParticleSizeVariance));
    p.sizeEnd = std::max(0.0, spread(m_d.finishParticleSize, m_d.finishParticleSizeVariance));
    p.rotation = spread(m_d.rotationStart, m_d.rotationStartVariance);
    p.rotationEnd = spread(m_d.rotationEnd, m_d.rotationEndVariance);

    auto ref = m_tree.images().acquire(m_texture.file);
    if (!ref) {
        m_emitting = false;  // the texture went bad since the emitter was made
        return;
    }
    auto made = std::make_unique<ImageObject>(m_tree);
    made->imagePath = m_d.textureFileName;
    made->resolvedFile = m_texture.file;
    made->setImage(*ref);
    made->naturalWidth = m_texture.naturalWidth;
    made->naturalHeight = m_texture.naturalHeight;
    made->blend = m_d.blend();
    auto* img = static_cast<ImageObject*>(group.insert(std::move(made)));
    p.image = img->handle();
    m_particles.push_back(p);
    // A step of no time gives the new image its place, size and tint at age 0, so it does not show
    // with default values first.
    step(m_particles.back(), *img, nowMs, 0);
}

bool DescribedEmitter::step(Particle& p, ImageObject& img, double nowMs, double dt) {
    const double age = nowMs - p.bornMs;
    if (age + kSlack >= p.lifeMs) return false;
    const double share = age / p.lifeMs;
    if (m_d.emitterType == EmitterDescription::Type::Gravity) {
        const double distance = std::hypot(p.x, p.y);
        // At the source itself there is no outward direction; zero is used for it instead of
        // dividing by a distance of 0.
        const double rx = distance > 0 ? p.x / distance : 0, ry = distance > 0 ? p.y / distance : 0;
        // (-ry, rx) is the outward direction turned 90 degrees anticlockwise: for a particle to
        // the right of the source, at (1, 0), the tangential pull is (0, 1), upwards.
        const double ax = m_d.gravityx + rx * p.radialAccel - ry * p.tangentialAccel;
        const double ay = m_d.gravityy + ry * p.radialAccel + rx * p.tangentialAccel;
        p.vx += ax * dt;
        p.vy += ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
    } else {
        // Worked out from the age rather than added up step by step, so the frame rate does not
        // change a radial path, unlike the gravity motion above.
        const double seconds = age / 1000;
        const double angle = p.angle + radians(p.degreesPerSecond) * seconds;
        const double radius = p.radius + p.radiusDelta * seconds;
        p.x = p.centreX + std::cos(angle) * radius;
        p.y = p.centreY + std::sin(angle) * radius;
    }
    img.x = p.x;
    img.y = -p.y;  // the screen's y grows downwards
    const double size = lerp(p.size, p.sizeEnd, share);
    img.width = img.height = size;
    img.rotation = lerp(p.rotation, p.rotationEnd, share);
    // The tint's own alpha stays 1; opacity goes through img.alpha alone.
    img.fill = Color{static_cast<float>(lerp(p.color.r, p.colorEnd.r, share)),
                     static_cast<float>(lerp(p.color.g, p.colorEnd.g, share)),
                     static_cast<float>(lerp(p.color.b, p.colorEnd.b, share)), 1};
    img.alpha = fraction(lerp(p.color.a, p.colorEnd.a, share));
    return true;
}

bool DescribedEmitter::update(double nowMs) {
    auto* group = m_tree.find<Group>(m_group);
    if (!group || group->isRemoved()) {
        m_particles.clear();
        return false;
    }
    const double dt = std::max(0.0, nowMs - m_lastMs) / 1000;
    m_lastMs = std::max(m_lastMs, nowMs);

    // Runs before the births below, so a particle made in this update is not also moved by the
    // time that passed before it existed.
    std::erase_if(m_particles, [&](Particle& p) {
        auto* img = m_tree.find<ImageObject>(p.image);
        if (!img || img->isRemoved()) return true;
        if (step(p, *img, m_lastMs, dt)) return false;
        img->removeSelf();
        return true;
    });

    if (m_emitting && m_d.duration >= 0 && (m_lastMs - m_startMs) / 1000 > m_d.duration + kSlack)
        m_emitting = false;
    // Both must be positive: the lifespan is a divisor, and maxParticles is converted to an
    // unsigned count.
    if (m_emitting && m_d.maxParticles > 0 && m_d.particleLifespan > 0) {
        m_owed += dt * m_d.maxParticles / m_d.particleLifespan;
        while (m_emitting && m_owed + kSlack >= 1 &&
               m_particles.size() < static_cast<size_t>(m_d.maxParticles)) {
            // Each pass costs one owed birth even when emit() makes nothing, so the loop ends
            // although the particle count has not grown. With 50 particles and a lifespan of 2 s,
            // 0.1 s owes 2.5: two are made and 0.5 is carried over.
            emit(*group, m_lastMs);
            m_owed -= 1;
        }
        // What could not be made for want of room is not made up for later.
        m_owed = std::min(m_owed, 1.0);
    }
    return true;
}

void DescribedEmitter::remove() {
    if (auto* group = m_tree.find<Group>(m_group)) group->removeSelf();
    m_particles.clear();
}

}  // namespace engine
