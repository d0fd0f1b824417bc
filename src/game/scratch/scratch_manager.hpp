// Manager: the scratch engine. It runs one picture at a time inside the game screen's view: the
// pack's picture, a cover canvas over it that the finger erases by stamping a brush, sparks
// thrown from the finger, a scratching loop while the finger is down, and progress counted on
// an invisible 10 by 10 grid of touch cells on the stage (not on the cover's pixels), which
// completes the picture once per build.
//
// Ownership: the picture lives in the caller's view, the cover holder just above it, the cover in
// the holder, the cells on the stage above every scene; the Manager removes all of them (destroy,
// clearing), the view stays the caller's. It owns the particle kit (sparks, reward emitters), the reward
// animation and a scope for its listeners, fades and sound completions, so nothing it started calls into it
// after it goes. The brush is one cached image of the cover; sounds are loaded once per path and kept, so
// nothing grows per stamp or per build.
//
// A stroke is stamped along its whole path, so a fast finger leaves no gaps; each stamp also marks
// the cells whose centres it uncovers, so progress follows what the child has really erased.
//
// The scratching loop belongs to the touch that started it: it stops when that touch ends or is
// cancelled anywhere on the screen, at completion and at destroy. It plays turned down on
// whatever channel it gets, and that channel is turned back up when the loop ends, so no other
// sound that lands there later plays quietly.
//
// How it fails: a picture, pattern or sound that does not load leaves that part out (the display
// tree and the audio backend have said why); the rest of the picture works. One picture at a
// time: initWithScratchPack on a running picture is refused with one log line.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.hpp"
#include "engine/display/canvas_object.hpp"
#include "engine/engine.hpp"
#include "engine/particles/particle_kit.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"
#include "game/content/content_tables.hpp"
#include "game/content/particle_config.hpp"
#include "game/effects/filter_effects.hpp"
#include "game/scratch/animation.hpp"

namespace foundation {
class Sound;
}

namespace game {

struct GameServices;
class ScratchCompletion;

// The parts of the app the engine uses; all outlive it. audio, sound and analytics may be null:
// then it plays, stops and reports nothing.
struct ScratchParts {
    engine::Engine& engine;
    const foundation::ScreenMetrics& screen;
    engine::Audio* audio;
    foundation::Sound* sound;
    foundation::AnalyticsService* analytics;
    foundation::Logger& logger;
    engine::Rng& rng;
    GameServices& game;
    FilterEffects& filterEffects;
    const ParticleConfig& particleConfig;
};

class Manager {
  public:
    static constexpr int kGridSize = 10;
    // Completion when the count of marked cells is greater: a cell marked by a new touch, by a drag.
    static constexpr int kTouchThreshold = 74;
    static constexpr int kDragThreshold = 84;
    // Stamps are at least 10 units apart, compared as squared distances; a longer move is
    // stamped along its segment in equal steps of 10 units or a little more.
    static constexpr double kMinStampDistanceSquared = 100;
    static constexpr double kStampSpacing = 10;
    // Half the brush image's side: a stamp reaches no cell centre farther than this in x or y.
    static constexpr double kBrushReach = 32;
    static constexpr double kLoopVolume = 0.3;
    static constexpr double kCoverFadeMs = 2000;
    static constexpr const char* kBrush = "Resource/Images/Extra/brush.png";
    static constexpr const char* kScratchSound = "Classes/Engine/Swipe4.wav";
    static constexpr const char* kSpraySound = "Classes/Engine/spray.wav";
    static constexpr const char* kCompletedSound = "Resource/Sounds/scratchCompleted.mp3";
    static constexpr const char* kSparkEmitter = "scratchEmitter";
    static constexpr const char* kSparkType = "scratchParticle";
    static constexpr const char* kRewardEmitter = "E1";
    static constexpr const char* kBurstEmitter = "E2";

    explicit Manager(ScratchParts parts);
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Starts a picture in view; the caller has destroyed any earlier one.
    void initWithScratchPack(engine::Group* view, const ScratchPack& pack);
    // Clears the cover, grid and reward objects and builds them again (same pack, current effect).
    void restart();
    // The next cover effect, then restart.
    void difficulty();
    // Tears the picture down, its cover holder too; the view stays with the caller.
    void destroy();
    // The build used by the start and restart.
    void initializeScratch();
    // One spark burst at the content point.
    void scratchEffect(double x, double y);

    // Internal steps, public so tests can drive them one by one.
    void setupScratchPicture(const ScratchPack& pack);
    bool onScratchTouch(const engine::TouchEvent& event);
    // One brush stamp at a cover-relative point.
    void stampBrush(double x, double y);
    bool onScratchBoxTouch(size_t cell, const engine::TouchEvent& event);
    void clearScratch();
    void onScratchCompleted();
    void buildRewardEmitters();
    void MainParticleTouchListener(const engine::ParticleTouch& touch);
    void MainParticleDestroyListener(const engine::ParticleDeath& death);

    // Fields the game screen reads and writes, by the names the game gives them.
    bool shouldBeDestroyed = false;
    ScratchPack scratchPack;
    std::string winParticle;
    std::string emitterName1, emitterName2, subParticleName;
    Animation* winAnimation() const { return m_winAnimation.get(); }

    // What a build left, for the screen and the tests.
    engine::Group* view() const { return m_view; }
    engine::ImageObject* picture() const { return m_picture; }
    engine::Group* coverHolder() const { return m_coverHolder; }
    engine::CanvasObject* cover() const { return m_cover; }
    std::vector<engine::RectObject*> cells() const;
    int cellCount() const { return m_count; }
    bool completed() const { return m_completed; }
    const std::optional<std::string>& effectName() const { return m_effectName; }
    const std::optional<engine::Color>& tint() const { return m_tint; }
    const std::optional<engine::Point>& lastStampPoint() const { return m_lastStamp; }
    // Stamps into the current cover.
    int stampCount() const { return m_stamps; }
    engine::ParticleKit& particles() { return *m_kit; }
    const nlohmann::json& particleSettings() const { return m_particleSettings; }
    bool scratchLoopPlaying() const { return m_loopPlaying; }
    int scratchChannel() const { return m_loopChannel; }
    // The reward entry of the last build and the path of its pop sound.
    const std::string& rewardKey() const { return m_rewardKey; }
    const std::string& popSoundPath() const { return m_popSound; }
    engine::SoundHandle spraySound() const { return m_spraySound; }
    engine::SoundHandle scratchCompletedSoundId() const { return m_completedSound; }
    size_t loadedSoundCount() const { return m_sounds.size(); }
    // The completion and reward sequence; its pending steps end with every clearing.
    ScratchCompletion& completion() { return *m_completion; }

  private:
    // The second half of the engine: it reads and drives the picture, cover, kit and sounds.
    friend class ScratchCompletion;

    struct Cell {
        engine::RectObject* rect = nullptr;
        engine::Subscription listener;
        // The cover's alpha at the cell's centre when it was built: a stamp marks the cell once
        // it has erased the centre to less than half of that.
        int coverAlpha = 0;
    };

    engine::SoundHandle cachedSound(const std::string& path);
    void startScratchLoop(int64_t touchId);
    void stopScratchLoop();
    // The loop is over, however it ended: its channel gets its volume back.
    void endScratchLoop();
    // The cover's alpha at a content point (0 off the cover).
    int coverAlphaAt(double x, double y) const;
    // Hears every touch first, wherever it lands: the loop's touch may end anywhere.
    void observeTouch(const engine::TouchEvent& event);
    void makeGrid();
    void removeCover();
    // A stamp for the touch phase that made it, marking the cells whose centres it uncovered.
    void stampAndMark(engine::Point at, engine::TouchPhase phase);
    void markUncoveredCells(engine::Point at, engine::TouchPhase phase);
    // Marks the cell as the grid counts a touch of that phase, and completes above its threshold.
    void markCell(size_t index, engine::TouchPhase phase);
    void completeAbove(int threshold);

    ScratchParts m_ctx;
    std::unique_ptr<engine::ParticleKit> m_kit;
    engine::Scope m_scope;
    engine::Subscription m_touchObserver;

    engine::Group* m_view = nullptr;
    engine::ImageObject* m_picture = nullptr;
    engine::Subscription m_pictureListener;
    engine::Group* m_coverHolder = nullptr;
    engine::CanvasObject* m_cover = nullptr;
    engine::TweenId m_coverFade;
    std::vector<Cell> m_cells;
    int m_count = 0;
    bool m_completed = false;
    int m_stamps = 0;
    std::optional<std::string> m_effectName;
    std::optional<engine::Color> m_tint;
    // Outlives strokes, builds and pictures: a stroke that starts off the picture goes on from
    // the last stamp of an earlier one.
    std::optional<engine::Point> m_lastStamp;
    nlohmann::json m_particleSettings;
    std::unique_ptr<Animation> m_winAnimation;
    std::string m_rewardKey, m_popSound;

    std::map<std::string, engine::SoundHandle> m_sounds;
    engine::SoundHandle m_scratchSound, m_spraySound, m_completedSound;
    bool m_loopPlaying = false;
    int m_loopChannel = 0;
    // The loop channel's volume before the loop turned it down, given back when the loop ends.
    double m_loopChannelVolume = 1;
    int64_t m_loopTouch = 0;
    // Each loop's number: a late completion of a stopped loop leaves a newer one alone.
    uint64_t m_loopSerial = 0;
    std::unique_ptr<ScratchCompletion> m_completion;
};

}  // namespace game
