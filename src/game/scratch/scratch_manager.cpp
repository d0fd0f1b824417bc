#include "game/scratch/scratch_manager.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/audio/sound.hpp"
#include "game/content/rewards_config.hpp"
#include "game/game_services.hpp"
#include "game/scratch/scratch_completion.hpp"
#include "game/scratch/scratch_particle_effect.hpp"

namespace game {

namespace {

constexpr const char* kChannel = "scratch_manager";

std::string tintText(const std::optional<engine::Color>& tint) {
    if (!tint) return "none";
    std::ostringstream out;
    out << tint->r << ", " << tint->g << ", " << tint->b;
    return out.str();
}

// A random fraction in steps of one hundredth: a draw of 37 gives 0.37.
double percent(engine::Rng& rng) {
    return static_cast<double>(rng.range(0, 100)) / 100.0;
}

}  // namespace

Manager::Manager(ScratchParts parts)
    : m_ctx(parts),
      m_kit(std::make_unique<engine::ParticleKit>(parts.engine, parts.rng)),
      m_scope(parts.engine),
      m_particleSettings(ScratchParticleEffect::particleSettings()),
      m_completion(std::make_unique<ScratchCompletion>(*this)) {
    // Registered once for the Manager's life, not per picture; between strokes observeTouch()
    // returns at once because no loop is playing.
    m_touchObserver =
        m_ctx.engine.touch().observers().add([this](const engine::TouchEvent& e) { observeTouch(e); });
}

Manager::~Manager() {
    // Also fine after an earlier destroy(), which leaves the pointers null. It runs in the
    // destructor's body, while the kit and the completion object still exist.
    destroy();
}

void Manager::initWithScratchPack(engine::Group* view, const ScratchPack& pack) {
    if (m_picture) {
        m_ctx.logger.warning(kChannel, "a picture is running: destroy it before starting ", pack.name);
        return;
    }
    shouldBeDestroyed = false;
    m_view = view;
    if (m_ctx.analytics)
        m_ctx.analytics->event("Game", "Level " + std::to_string(m_ctx.game.scratchId), nullptr);
    m_completedSound = cachedSound(kCompletedSound);
    setupScratchPicture(pack);
}

void Manager::setupScratchPicture(const ScratchPack& pack) {
    // A copy is kept because restart() rebuilds from it without being given the pack again.
    scratchPack = pack;
    auto& tree = m_ctx.engine.display();
    const ContentImage& desc = m_ctx.game.content.colorImage;
    m_picture = tree.newImage(m_view, {.file = "Resource/" + pack.folder + "/" + desc.name,
                                       .width = static_cast<double>(desc.width),
                                       .height = static_cast<double>(desc.height),
                                       .x = m_ctx.screen.centerX,
                                       .y = m_ctx.screen.centerY});
    if (m_picture) {
        m_picture->name = "scratchPicture";
        m_pictureListener = m_picture->touchListeners().add(
            [this](const engine::TouchEvent& e) { return onScratchTouch(e); });
    }
    if (pack.winAnimation) {
        const nlohmann::json* reward = RewardsConfig::reward(*pack.winAnimation);
        if (reward)
            m_winAnimation = std::make_unique<Animation>(m_view, *reward);
        else
            m_ctx.logger.warning(kChannel, "no reward animation named ", *pack.winAnimation);
    }
    winParticle = pack.winParticle;
    // Made after the picture so that it lies above it, and kept through restarts: each new cover
    // goes into the same holder at the same depth.
    m_coverHolder = tree.newGroup(m_view);
    m_coverHolder->name = "coverHolder";
    initializeScratch();
}

void Manager::initializeScratch() {
    auto& tree = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    m_cover = tree.newCanvas(m_coverHolder, screen.w, screen.h);
    m_cover->name = "cover";
    m_cover->x = screen.centerX;
    m_cover->y = screen.centerY;
    // Counts stamps for this cover only, so it starts again with each build.
    m_stamps = 0;

    m_tint.reset();
    const ContentImage& desc = m_ctx.game.content.colorImage;
    const std::string path = "Resource/" + scratchPack.folder + "/" + desc.name;
    // The effect builds its layer as a temporary object in the holder; its name later selects the
    // loop sound and its tint the spark colour.
    FilterEffects::Layer layer = m_ctx.filterEffects.getCurrentEffect(m_coverHolder, desc, path);
    m_effectName = layer.name;
    m_tint = layer.tint;
    // The layer is rendered into the cover once, at its centre, and not kept: outside its
    // 570 by 360 the cover stays transparent.
    if (layer.layer) {
        (void)m_cover->stamp(*layer.layer, engine::BlendMode::Normal);
        layer.layer->removeSelf();
    }

    // A restart does not clean the kit elsewhere, so the last build's emitters and particle types
    // go here, before the same names are created again.
    m_kit->cleanUp();
    (void)m_kit->createEmitter(
        kSparkEmitter, m_view,
        {.x = screen.w * 0.5, .y = screen.h, .rotation = 0, .visible = false, .loop = false});
    m_ctx.logger.log(kChannel, "setting up scratch emitter");
    m_ctx.logger.log(kChannel, tintText(m_tint));
    // Without a tint the entry keeps its previous value; scratchEffect() then draws a random
    // colour before each burst.
    if (m_tint) m_particleSettings["colorStart"] = {m_tint->r, m_tint->g, m_tint->b};
    (void)m_kit->createParticleType(kSparkType, m_particleSettings);
    (void)m_kit->attachParticleType(kSparkEmitter, kSparkType, 30, 50, 0);

    // Both loop sounds are fetched whatever the effect; startScratchLoop() chooses between them.
    m_scratchSound = cachedSound(kScratchSound);
    m_spraySound = cachedSound(kSpraySound);

    m_kit->startAutoUpdate();
    // Has to come after the kit's cleanUp() above, as the reward emitters live in the same kit.
    buildRewardEmitters();
    makeGrid();
}

void Manager::makeGrid() {
    auto& tree = m_ctx.engine.display();
    m_cells.clear();
    m_count = 0;
    const double cw = m_ctx.screen.w / kGridSize, ch = m_ctx.screen.h / kGridSize;
    m_cells.reserve(kGridSize * kGridSize);
    for (int row = 1; row <= kGridSize; ++row)
        for (int column = 1; column <= kGridSize; ++column) {
            // On the stage, not in the view: the cells lie above every object of every scene, so
            // touches on the buttons and beside the picture count too.
            auto* rect = tree.newRect(
                nullptr, {.x = (column - 1) * cw, .y = (row - 1) * ch, .width = cw, .height = ch});
            rect->name = "scratchCell";
            rect->anchorX = 0;
            rect->anchorY = 0;
            rect->isVisible = false;
            rect->isHitTestable = true;
            const size_t index = m_cells.size();
            Cell cell{rect, rect->touchListeners().add([this, index](const engine::TouchEvent& e) {
                          return onScratchBoxTouch(index, e);
                      })};
            cell.coverAlpha = coverAlphaAt((column - 0.5) * cw, (row - 0.5) * ch);
            m_cells.push_back(std::move(cell));
        }
}

// Row by row from the top left. The pointers are good only until the next clearing.
std::vector<engine::RectObject*> Manager::cells() const {
    std::vector<engine::RectObject*> out;
    for (const auto& c : m_cells) out.push_back(c.rect);
    return out;
}

bool Manager::onScratchTouch(const engine::TouchEvent& event) {
    if (m_completed) return true;
    if (!m_cover) return false;
    const engine::Point at{event.x - m_cover->x, event.y - m_cover->y};
    switch (event.phase) {
        case engine::TouchPhase::Began:
            startScratchLoop(event.id);
            m_lastStamp = at;
            stampAndMark(at, event.phase);
            break;
        case engine::TouchPhase::Moved: {
            if (m_ctx.rng.range(1, 3) == 1) scratchEffect(event.x, event.y);
            const engine::Point from = m_lastStamp.value_or(at);
            const double dx = at.x - from.x, dy = at.y - from.y;
            if (dx * dx + dy * dy > kMinStampDistanceSquared) {
                // A quick finger moves farther between two events than the brush is wide: the
                // whole segment is stamped, in equal steps no shorter than the minimum spacing.
                // A segment longer than two screen diagonals runs mostly off the cover; its
                // steps are capped so one wild event cannot cost thousands of stamps.
                const double length = std::sqrt(dx * dx + dy * dy);
                const double most = std::ceil(2 * std::hypot(m_ctx.screen.w, m_ctx.screen.h) / kStampSpacing);
                const int steps = static_cast<int>(std::clamp(std::floor(length / kStampSpacing), 1.0, most));
                for (int i = 1; i < steps && !m_completed; ++i) {
                    const double f = static_cast<double>(i) / steps;
                    stampAndMark({from.x + dx * f, from.y + dy * f}, event.phase);
                }
                if (!m_completed) stampAndMark(at, event.phase);
                m_lastStamp = at;
            }
            break;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            // The loop's own touch is heard by observeTouch, wherever it ends.
            break;
    }
    return false;
}

void Manager::stampBrush(double x, double y) {
    if (!m_cover) return;
    // Erase mode takes the brush's shape out of the cover, letting the picture show through. Only
    // a stamp that succeeded is counted.
    if (m_cover->stampImage(kBrush, engine::BaseDir::Resource, x, y, engine::BlendMode::Erase)) ++m_stamps;
}

void Manager::stampAndMark(engine::Point at, engine::TouchPhase phase) {
    const int before = m_stamps;
    stampBrush(at.x, at.y);
    if (m_stamps != before) markUncoveredCells(at, phase);
}

int Manager::coverAlphaAt(double x, double y) const {
    if (!m_cover || m_cover->width <= 0 || m_cover->height <= 0) return 0;
    // Content point to the cover's pixels, counted from its top left.
    const double sx = m_cover->pixelWidth() / m_cover->width, sy = m_cover->pixelHeight() / m_cover->height;
    const double px = (x - (m_cover->x - m_cover->width / 2)) * sx;
    const double py = (y - (m_cover->y - m_cover->height / 2)) * sy;
    if (!std::isfinite(px) || !std::isfinite(py)) return 0;
    return m_cover->pixelAt(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)))[3];
}

void Manager::markUncoveredCells(engine::Point at, engine::TouchPhase phase) {
    if (!m_cover || m_cells.empty()) return;
    const double cw = m_ctx.screen.w / kGridSize, ch = m_ctx.screen.h / kGridSize;
    if (!(cw > 0) || !(ch > 0)) return;
    // Only the centres inside the stamp's square can have changed.
    const double x = at.x + m_cover->x, y = at.y + m_cover->y;
    auto range = [](double from, double to, double size) {
        const double first = std::ceil(from / size - 0.5), last = std::floor(to / size - 0.5);
        return std::pair<int, int>{static_cast<int>(std::clamp(first, 0.0, kGridSize - 1.0)),
                                   static_cast<int>(std::clamp(last, -1.0, kGridSize - 1.0))};
    };
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const auto [c0, c1] = range(x - kBrushReach, x + kBrushReach, cw);
    const auto [r0, r1] = range(y - kBrushReach, y + kBrushReach, ch);
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            const size_t index = static_cast<size_t>(row * kGridSize + column);
            if (index >= m_cells.size() || !m_cells[index].rect->isHitTestable) continue;
            const int alpha = coverAlphaAt((column + 0.5) * cw, (row + 0.5) * ch);
            if (alpha * 2 < m_cells[index].coverAlpha) markCell(index, phase);
        }
}

void Manager::scratchEffect(double x, double y) {
    (void)m_kit->setEmitterPosition(kSparkEmitter, x, y);
    // An effect without a tint gets a new random colour for each burst; otherwise the colour set
    // at build time stays.
    if (!m_tint) {
        // Red, green and blue in that order, each a whole percentage.
        const double r = percent(m_ctx.rng), g = percent(m_ctx.rng), b = percent(m_ctx.rng);
        (void)m_kit->setParticleTypeProperty(kSparkType, "colorStart", {r, g, b});
    }
    (void)m_kit->startEmitter(kSparkEmitter);
}

bool Manager::onScratchBoxTouch(size_t index, const engine::TouchEvent& event) {
    if (index >= m_cells.size()) return false;
    if (event.phase == engine::TouchPhase::Moved) {
        markCell(index, event.phase);
        completeAbove(kDragThreshold);
    } else if (event.phase == engine::TouchPhase::Began) {
        markCell(index, event.phase);
    }
    // Never consumed: the same touch reaches the buttons, the cover and the picture below.
    return false;
}

void Manager::markCell(size_t index, engine::TouchPhase phase) {
    Cell& cell = m_cells[index];
    if (!cell.rect->isHitTestable) return;
    cell.rect->isHitTestable = false;
    // A new touch's cell takes no further events; a dragged-over one keeps its handler.
    if (phase == engine::TouchPhase::Began) cell.listener.reset();
    ++m_count;
    completeAbove(phase == engine::TouchPhase::Began ? kTouchThreshold : kDragThreshold);
}

void Manager::completeAbove(int threshold) {
    if (m_count > threshold && !m_completed) {
        m_completed = true;
        onScratchCompleted();
    }
}

void Manager::onScratchCompleted() {
    m_completion->onScratchCompleted();
}

// The handle of the fade is dropped with the cover, so neither refers to the removed object.
void Manager::removeCover() {
    if (!m_cover) return;
    // The fade ends with its target, without completing.
    m_cover->removeSelf();
    m_cover = nullptr;
    m_coverFade = {};
}

void Manager::clearScratch() {
    // First, so no voice, zoom or reward of the last completion reaches the fresh picture; this
    // also removes the title.
    m_completion->cancel();
    removeCover();
    // Each listener is released before its rectangle is removed.
    for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it) {
        it->listener.reset();
        it->rect->removeSelf();
    }
    m_cells.clear();
    if (m_picture) {
        // Undoes the completion's zoom and tilt. The transition was ended by cancel() above;
        // otherwise it would go on changing these values.
        m_picture->xScale = m_picture->yScale = 1;
        m_picture->rotation = 0;
    }
    // The voice and the vehicle sound of a completion play on the sound module's exclusive channel.
    if (m_ctx.sound) m_ctx.sound->stopSound();
    // Lets the next grid complete the picture again; the count itself is reset in makeGrid().
    m_completed = false;
}

void Manager::restart() {
    if (m_winAnimation) m_winAnimation->reset();
    // Emptied before the rebuild so that no reward can start an emitter of the previous build by
    // name.
    emitterName1.clear();
    emitterName2.clear();
    clearScratch();
    // After destroy() there is no holder, so a restart then only clears and builds nothing.
    if (m_coverHolder) initializeScratch();
}

void Manager::difficulty() {
    // Has to precede restart(), whose build asks for the current effect.
    m_ctx.filterEffects.nextEffect();
    restart();
}

void Manager::destroy() {
    m_kit->cleanUp();
    stopScratchLoop();
    m_pictureListener.reset();
    if (m_picture) m_picture->removeSelf();
    // Null before clearScratch(), which therefore skips resetting the transform of the removed
    // picture. It also lets initWithScratchPack() accept a new one. The loaded sounds stay cached
    // for that picture.
    m_picture = nullptr;
    clearScratch();
    if (m_winAnimation) m_winAnimation->cleanup();
    m_winAnimation.reset();
    m_tint.reset();
    // The next picture makes its own holder above its own picture: an empty one left behind in a
    // view that outlives pictures (the game screen's arrows) would pile up, one per picture.
    if (m_coverHolder) m_coverHolder->removeSelf();
    m_coverHolder = nullptr;
}

// Returns an empty handle when there is no audio or the load fails.
engine::SoundHandle Manager::cachedSound(const std::string& path) {
    if (!m_ctx.audio) return {};
    if (auto it = m_sounds.find(path); it != m_sounds.end()) return it->second;
    engine::SoundHandle handle = m_ctx.audio->loadSound(path);
    // A sound that does not load is not kept, so the next build tries again.
    if (handle) m_sounds.emplace(path, handle);
    return handle;
}

void Manager::startScratchLoop(int64_t touchId) {
    stopScratchLoop();
    if (!m_ctx.audio) return;
    const engine::SoundHandle sound = m_effectName == "blackAndWhite" ? m_spraySound : m_scratchSound;
    const uint64_t serial = ++m_loopSerial;
    // The channel the platform would choose, turned down before the loop starts on it, so the
    // loop is never heard at full volume.
    const int channel = m_ctx.audio->findFreeChannel(m_ctx.audio->reservedChannels() + 1);
    if (channel != 0) {
        m_loopChannelVolume = m_ctx.audio->volume(channel);
        m_ctx.audio->setVolume(kLoopVolume, channel);
    }
    m_loopChannel =
        m_ctx.audio->play(sound, {.channel = channel,
                                  .loops = -1,
                                  .onComplete = m_scope.guard([this, serial](const engine::AudioCompletion&) {
                                      // Stopped by someone else (every channel at once): given back too.
                                      if (serial == m_loopSerial) endScratchLoop();
                                  })});
    m_loopPlaying = m_loopChannel != 0;
    if (!m_loopPlaying && channel != 0) m_ctx.audio->setVolume(m_loopChannelVolume, channel);
    m_loopTouch = touchId;
}

void Manager::stopScratchLoop() {
    if (!m_loopPlaying) return;
    if (m_ctx.audio) m_ctx.audio->stop(m_loopChannel);
    endScratchLoop();
}

void Manager::endScratchLoop() {
    if (!m_loopPlaying) return;
    m_loopPlaying = false;
    ++m_loopSerial;
    // The next sound on this channel, a pop or a button's, plays at its own volume.
    if (m_ctx.audio) m_ctx.audio->setVolume(m_loopChannelVolume, m_loopChannel);
}

void Manager::observeTouch(const engine::TouchEvent& event) {
    // Other fingers may lift without silencing the loop; only the touch that started it counts.
    if (!m_loopPlaying || event.id != m_loopTouch) return;
    if (event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled)
        stopScratchLoop();
}

}  // namespace game
