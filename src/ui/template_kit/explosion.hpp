// Explosion, the template's glitter burst: 50 images of the object "glitter" (image_resources)
// fly out from a ring around a point inside a group, fading and shrinking, each after its own
// random delay of up to 100 ms, and are removed when they arrive; a burst lasts at most 700 ms.
//
// An image whose turn comes after its group has left the display logs "explosion error" (a
// LOG line with that text as its channel) and is skipped. A missing "glitter" stops the app as
// image_resources says. The Explosion owns the pending delays and animations: when it goes,
// none fires and the images made so far stay where they are, owned by their group. It refers to
// the engine, image lookup, logger and random source it is given, which must outlive it.
#pragma once

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/scene/scope.hpp"
#include "foundation/log/logger.hpp"
#include "ui/template_kit/image_resources.hpp"

namespace ui {

class Explosion {
  public:
    static constexpr int kImages = 50;

    Explosion(engine::Engine& engine, const ImageResources& images, foundation::Logger& logger,
              engine::Rng& rng);

    // Around (x, y) in parent's space; scale shrinks the images by 1 / scale (1 when absent; a
    // scale that is not a number above 0 counts as 1, with a warning).
    void newExplosion(engine::Group& parent, double x, double y, double scale = 1);

  private:
    void burstOne(engine::ObjectId parent, double x, double y, double scale);

    engine::Engine& m_engine;
    const ImageResources& m_images;
    foundation::Logger& m_logger;
    engine::Rng& m_rng;
    engine::Scope m_scope;
};

}  // namespace ui
