/*
 * Spreads a burst over timers: newExplosion draws a delay for each image and schedules burstOne,
 * which makes the image, sets it on a ring and starts the transition that ends in its removal.
 * Between these steps the group and the image are carried as ids and looked up again, as either
 * may be gone by then. The callbacks capture this, and m_scope holds them all.
 */
#include "ui/template_kit/explosion.hpp"

#include <cmath>
#include <numbers>

#include "engine/display/image_object.hpp"

namespace ui {

Explosion::Explosion(engine::Engine& engine, const ImageResources& images, foundation::Logger& logger,
                     engine::Rng& rng)
    : m_engine(engine), m_images(images), m_logger(logger), m_rng(rng), m_scope(engine) {}

void Explosion::newExplosion(engine::Group& parent, double x, double y, double scale) {
    // burstOne divides by scale, so 0, NaN and infinity are replaced before any timer is set.
    if (!(std::isfinite(scale) && scale > 0)) {
        m_logger.warning("explosion", "newExplosion: scale ", scale, " is not above 0; using 1");
        scale = 1;
    }
    const engine::ObjectId handle = parent.handle();
    for (int i = 0; i < kImages; ++i) {
        const auto delay = static_cast<double>(m_rng.range(0, 100));
        m_scope.performWithDelay(delay, [this, handle, x, y, scale] { burstOne(handle, x, y, scale); });
    }
}

void Explosion::burstOne(engine::ObjectId parent, double x, double y, double scale) {
    auto* group = m_engine.display().find<engine::Group>(parent);
    // A group can still be found by its id and yet hang on no parent; it is skipped as well.
    if (!group || group->isRemoved() || !group->parent()) {
        m_logger.log("explosion error");
        return;
    }
    engine::ImageObject* image = m_engine.display().newImage(
        group, {.file = m_images.getObject("glitter"), .width = 40, .height = 40});
    if (!image) return;  // the display said why
    // With scale 2 an image starts at 0.5 and shrinks to 0.2 / 2 = 0.1.
    image->xScale = image->yScale = 1 / scale;
    image->fill = engine::Color{1, 1, 1, 1};
    image->alpha = 1;
    image->toBack();

    // One angle serves both the start and the target, so the image flies straight outward: at 90
    // degrees it goes from x + 35 to between x + 70 and x + 120, with y unchanged.
    const double theta = static_cast<double>(m_rng.range(0, 359)) * std::numbers::pi / 180;
    const auto distance = static_cast<double>(m_rng.range(70, 120));
    image->x = x + 35 * std::sin(theta);
    image->y = y + 35 * std::cos(theta);
    const engine::ObjectId handle = image->handle();
    m_scope.transitionTo(*image, {.time = static_cast<double>(m_rng.range(300, 600)),
                                  .x = x + distance * std::sin(theta),
                                  .y = y + distance * std::cos(theta),
                                  .alpha = 0,
                                  .xScale = 0.2 / scale,
                                  .yScale = 0.2 / scale,
                                  .onComplete = [this, handle] {
                                      if (auto* done = m_engine.display().find(handle)) done->removeSelf();
                                  }});
}

}  // namespace ui
