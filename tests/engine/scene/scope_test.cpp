// Pending work and its owner: whatever a screen or a module left pending (a timer, an
// animation, a listener, a sound's or a speech's completion) neither fires nor lingers once
// its owner is gone; and a scene that scheduled work capturing itself is never called after
// its removal (run under ASan, a call would be a use-after-free).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/display/rect_object.hpp"
#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "engine/scene/scene_manager.hpp"
#include "support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// A screen's worth of ownership: a scope, and a group in the tree.
struct Owner {
    explicit Owner(engine::Engine& e)
        : scope(std::make_unique<engine::Scope>(e)), view(e.display().newGroup()) {}
    void go() {
        scope.reset();
        view->removeSelf();
    }
    std::unique_ptr<engine::Scope> scope;
    engine::Group* view;
};

// Everything the engine keeps on an owner's behalf, to see that nothing is left behind.
size_t leftovers(engine::Engine& e) {
    return e.timers().pendingCount() + e.transitions().activeCount() + (e.frameListeners().empty() ? 0 : 1) +
           (e.keyListeners().empty() ? 0 : 1) + (e.systemListeners().empty() ? 0 : 1) +
           (e.resizeListeners().empty() ? 0 : 1);
}

struct PendingCase {
    const char* what;
    // Leaves something pending on the owner that bumps fired when it fires.
    std::function<void(EngineFixture&, Owner&, int& fired)> start;
    // What would make it fire, run after the owner has gone.
    std::function<void(EngineFixture&)> provoke;
};

TEST(OwnerGoes, NothingPendingFiresOrStays) {
    auto bump = [](int& fired) { return [&fired] { ++fired; }; };
    std::optional<engine::RecordingAudio> audio;
    std::optional<engine::RecordingTextToSpeech> speech;
    const std::vector<PendingCase> cases = {
        {"a timer of a scope",
         [&](EngineFixture&, Owner& o, int& fired) { o.scope->performWithDelay(100, bump(fired)); },
         [](EngineFixture& fx) { fx.advance(300); }},
        {"a repeating timer of an object",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             auto* dot = fx.engine().display().newRect(o.view, {.width = 2, .height = 2});
             fx.engine().performWithDelay(*dot, 30, bump(fired), 0);
         },
         [](EngineFixture& fx) { fx.advance(300); }},
        {"a transition of a scope on an object it does not own",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             auto* popup = fx.engine().display().newRect(nullptr, {.width = 2, .height = 2});
             o.scope->transitionTo(*popup, {.time = 100, .x = 50, .onComplete = bump(fired)});
         },
         [](EngineFixture& fx) { fx.advance(300); }},
        {"a transition of an object in the owner's view",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             auto* dot = fx.engine().display().newRect(o.view, {.width = 2, .height = 2});
             fx.engine().transitionTo(*dot, {.time = 100, .alpha = 0, .onComplete = bump(fired)});
         },
         [](EngineFixture& fx) { fx.advance(300); }},
        {"a frame listener",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             o.scope->hold(
                 fx.engine().frameListeners().add([&fired](const engine::FrameEvent&) { ++fired; }));
         },
         [](EngineFixture& fx) { fx.frame(); }},
        {"a key listener",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             o.scope->hold(
                 fx.engine().keyListeners().add([&fired](const engine::KeyEvent&) { return ++fired > 0; }));
         },
         [](EngineFixture& fx) {
             fx.engine().inject(engine::KeyEvent{"c", engine::KeyPhase::Up});
             fx.frame();
         }},
        {"a system listener",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             o.scope->hold(
                 fx.engine().systemListeners().add([&fired](const engine::SystemEvent&) { ++fired; }));
         },
         [](EngineFixture& fx) {
             fx.engine().dispatchSystem({engine::SystemEventType::ApplicationSuspend});
         }},
        {"a resize listener",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             o.scope->hold(
                 fx.engine().resizeListeners().add([&fired](const engine::ResizeEvent&) { ++fired; }));
         },
         [](EngineFixture& fx) {
             fx.engine().inject(engine::ResizeEvent{1200, 500});
             fx.frame();
         }},
        {"a touch listener of a scope on an object it does not own",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             auto* popup =
                 fx.engine().display().newRect(nullptr, {.x = 100, .y = 100, .width = 50, .height = 50});
             o.scope->listen(*popup, [&fired](const engine::TouchEvent&) { return ++fired > 0; });
         },
         [](EngineFixture& fx) {
             fx.touch(engine::TouchPhase::Began, 100, 100);
             fx.touch(engine::TouchPhase::Ended, 100, 100);
         }},
        {"a sound's completion",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             audio.emplace(fx.engine().loop(), fx.engine().storage());
             auto sound = audio->loadSamples("beep", std::vector<int16_t>(2205, 0), 22050, 1);
             ASSERT_TRUE(sound);
             audio->play(sound, {.onComplete =
                                     o.scope->guard([&fired](const engine::AudioCompletion&) { ++fired; })});
         },
         [](EngineFixture& fx) { fx.advance(1000); }},
        {"a speech's completion",
         [&](EngineFixture& fx, Owner& o, int& fired) {
             speech.emplace(fx.engine().loop());
             speech->start([](const engine::TtsStartEvent&) {});
             fx.frame();  // ready
             ASSERT_TRUE(speech->isReady());
             speech->speak(
                 {.text = "Tractor",
                  .onComplete = o.scope->guard([&fired](const engine::SpeechCompletion&) { ++fired; })});
         },
         [](EngineFixture& fx) { fx.advance(5000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineFixture fx;
        int fired = 0;
        {
            Owner owner(fx.engine());
            c.start(fx, owner, fired);
            fx.frame();  // the work is under way (a listener may hear this frame)
            fired = 0;
            owner.go();
        }
        c.provoke(fx);
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(leftovers(fx.engine()), 0u);
        speech.reset();
        audio.reset();
    }
}

// The same work, its owner still there: it does fire (the table above is no accident).
TEST(OwnerGoes, WhileTheOwnerStaysTheWorkFires) {
    EngineFixture fx;
    engine::RecordingAudio audio(fx.engine().loop(), fx.engine().storage());
    engine::Scope scope(fx.engine());
    int fired = 0;
    scope.performWithDelay(100, [&] { ++fired; });
    auto sound = audio.loadSamples("beep", std::vector<int16_t>(2205, 0), 22050, 1);
    audio.play(sound, {.onComplete = scope.guard([&](const engine::AudioCompletion&) { ++fired; })});
    scope.hold(fx.engine().systemListeners().add([&](const engine::SystemEvent&) { ++fired; }));
    fx.advance(500);
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationResume});
    auto* popup = fx.engine().display().newRect(nullptr, {.x = 100, .y = 100, .width = 50, .height = 50});
    scope.listen(
        *popup, [&](const engine::TouchEvent& e) { return e.phase == engine::TouchPhase::Began && ++fired; });
    fx.touch(engine::TouchPhase::Began, 100, 100);
    EXPECT_EQ(fired, 4);
    scope.clear();
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationResume});
    fx.touch(engine::TouchPhase::Began, 100, 100);
    EXPECT_EQ(fired, 4);
}

// A module that lives long listens to many objects that go: the tickets of those stay few.
TEST(OwnerGoes, AScopeForgetsTheListenersOfObjectsThatWent) {
    EngineFixture fx;
    engine::Scope scope(fx.engine());
    int heard = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* dot = fx.engine().display().newRect(nullptr, {.x = 100, .y = 100, .width = 5, .height = 5});
        scope.listen(*dot, [&](const engine::TouchEvent&) { return ++heard > 0; });
        dot->removeSelf();
        fx.frame();
    }
    EXPECT_LE(scope.heldCount(), 128u);
    fx.touch(engine::TouchPhase::Began, 100, 100);
    EXPECT_EQ(heard, 0);
}

// A module torn down after the engine: its scope finds the engine gone and touches nothing.
TEST(OwnerGoes, AScopeThatOutlivesTheEngineTouchesNothing) {
    auto fx = std::make_unique<EngineFixture>();
    engine::Scope scope(fx->engine());
    scope.performWithDelay(100, [] {});
    scope.hold(fx->engine().frameListeners().add([](const engine::FrameEvent&) {}));
    fx.reset();
    EXPECT_FALSE(scope.performWithDelay(10, [] {}));
    scope.clear();  // under ASan, any touch of the engine would show here
}

// A scene that schedules work capturing itself, then is removed before the work falls due.
class SelfCapturingScene : public engine::Scene {
  public:
    SelfCapturingScene(engine::Engine& e, int& calls) : m_engine(e), m_calls(calls) {}
    void create(const nlohmann::json&) override {
        scope().performWithDelay(500, [this] { ++m_calls; });
        m_engine.performWithDelay(*view(), 500, [this] { ++m_calls; });
        scope().hold(m_engine.frameListeners().add([this](const engine::FrameEvent&) {
            if (m_counting) ++m_frames;
        }));
    }
    void hide(engine::ScenePhase) override { m_counting = false; }

  private:
    engine::Engine& m_engine;
    int& m_calls;
    bool m_counting = true;
    int m_frames = 0;
};

TEST(OwnerGoes, ARemovedSceneIsNeverCalledByWhatItScheduled) {
    EngineFixture fx;
    auto& scenes = fx.engine().scenes();
    int calls = 0;
    scenes.registerScene("self", [&] { return std::make_unique<SelfCapturingScene>(fx.engine(), calls); });
    scenes.registerScene("next", [] { return std::make_unique<engine::Scene>(); });
    scenes.gotoScene("self");
    fx.advance(100);
    scenes.gotoScene("next");
    scenes.removeScene("self");
    fx.advance(1000);
    EXPECT_FALSE(scenes.isLoaded("self"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fx.engine().timers().pendingCount(), 0u);
    EXPECT_TRUE(fx.engine().frameListeners().empty());
}

// A removal asked for from a timer, a touch or a key is applied at the frame's fixed point:
// the scene is still whole while the rest of that handler and its siblings run.
TEST(SceneRemovals, FromAnyHandlerWaitForTheFixedPoint) {
    struct Case {
        const char* what;
        std::function<void(EngineFixture&, std::function<void()> remove)> arrange;
        std::function<void(EngineFixture&)> trigger;
    };
    const std::vector<Case> cases = {
        {"a timer",
         [](EngineFixture& fx, std::function<void()> remove) {
             fx.engine().performWithDelay(fx.engine().display().stage(), 10, remove);
         },
         [](EngineFixture& fx) { fx.advance(50); }},
        {"a touch",
         [](EngineFixture& fx, std::function<void()> remove) {
             auto* pad =
                 fx.engine().display().newRect(nullptr, {.x = 240, .y = 160, .width = 100, .height = 100});
             pad->addTouchListener([remove](const engine::TouchEvent&) {
                 remove();
                 return true;
             });
         },
         [](EngineFixture& fx) { fx.touch(engine::TouchPhase::Began, 240, 160); }},
        {"a key",
         [](EngineFixture& fx, std::function<void()> remove) {
             fx.engine().keyListeners().addForLife([remove](const engine::KeyEvent&) {
                 remove();
                 return true;
             });
         },
         [](EngineFixture& fx) {
             fx.engine().inject(engine::KeyEvent{"back", engine::KeyPhase::Down});
             fx.frame();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineFixture fx;
        auto& scenes = fx.engine().scenes();
        for (const char* name : {"menu", "game"})
            scenes.registerScene(name, [] { return std::make_unique<engine::Scene>(); });
        scenes.gotoScene("menu");
        fx.frame();
        scenes.gotoScene("game");
        fx.frame();
        std::vector<bool> loadedInHandler;
        c.arrange(fx, [&] {
            scenes.removeScene("menu");
            loadedInHandler.push_back(scenes.isLoaded("menu"));
        });
        c.trigger(fx);
        EXPECT_EQ(loadedInHandler, std::vector<bool>{true});
        EXPECT_FALSE(scenes.isLoaded("menu"));
    }
}

}  // namespace
