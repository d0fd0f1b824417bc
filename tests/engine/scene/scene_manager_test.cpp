// Scene changes: applied at the frame's fixed point in a fixed phase order, current and
// previous names, hidden views, removeHidden and the shared state table.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/display/rect_object.hpp"
#include "engine/scene/scene_manager.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::ScenePhase;
using Phases = std::vector<std::string>;

// Records "name:phase" into a list the test owns; puts one rectangle in its view.
class RecordingScene : public engine::Scene {
  public:
    // The log is held by reference and written to as late as destroy, so it must outlive the
    // scene. A null clearsHidden makes a scene that leaves the hidden ones alone.
    RecordingScene(std::string name, Phases& log, engine::SceneManager* clearsHidden = nullptr)
        : m_name(std::move(name)), m_log(log), m_clearsHidden(clearsHidden) {}
    void create(const nlohmann::json& params) override {
        // Parameters are added to the entry only if there are some: {"level": 2} gives menu:create
        // {"level":2}, none gives game:create.
        m_log.push_back(m_name + ":create" + (params.is_null() ? "" : " " + params.dump()));
        // Gives each view exactly one child. NamesViewsAndRemoveHidden relies on this when it
        // takes child 0 and when it counts the objects a removal frees.
        view()->tree().newRect(view(), {.x = 240, .y = 160, .width = 10, .height = 10});
    }
    void show(ScenePhase phase, const nlohmann::json&) override {
        // The entry is written before removeHidden is called, so whatever the call causes is
        // listed after "show did".
        m_log.push_back(m_name + (phase == ScenePhase::Will ? ":show will" : ":show did"));
        // As every screen of the game does once it has appeared.
        if (phase == ScenePhase::Did && m_clearsHidden) m_clearsHidden->removeHidden();
    }
    void hide(ScenePhase phase) override {
        m_log.push_back(m_name + (phase == ScenePhase::Will ? ":hide will" : ":hide did"));
    }
    void destroy() override { m_log.push_back(m_name + ":destroy"); }

  private:
    std::string m_name;
    Phases& m_log;
    engine::SceneManager* m_clearsHidden;
};

// Registers three plain recording scenes that write into one list. Tests clear that list between
// steps so that each expectation holds the entries of one change.
class SceneManagerTest : public ::testing::Test {
  protected:
    SceneManagerTest() {
        // The factory copies the name pointer, which stays good after the loop because it points
        // to a string literal.
        for (const char* name : {"menu", "game", "prizes"})
            scenes().registerScene(name,
                                   [this, name] { return std::make_unique<RecordingScene>(name, phases); });
    }
    engine::SceneManager& scenes() { return fx.engine().scenes(); }
    // Searches the scene layer for a child with the scene's name and gives null if there is none.
    // The cast is unchecked: it relies on such a child being a scene's view, which is a group.
    engine::Group* viewOf(const std::string& name) {
        for (size_t i = 0; i < fx.engine().display().sceneLayer().numChildren(); ++i) {
            auto* v = fx.engine().display().sceneLayer().child(i);
            if (v->name == name) return static_cast<engine::Group*>(v);
        }
        return nullptr;
    }

    Phases phases;  // outlives the engine: scenes are destroyed with it
    testing_support::NullEngineFixture fx;
};

TEST_F(SceneManagerTest, PhasesRunAtTheFixedPointInOrder) {
    scenes().gotoScene("menu", {{"level", 2}});
    EXPECT_TRUE(phases.empty()) << "nothing happens before the frame";
    fx.frame();
    // With no scene to leave, the first change has no hide entries.
    EXPECT_EQ(phases, (Phases{"menu:create {\"level\":2}", "menu:show will", "menu:show did"}));

    phases.clear();
    scenes().gotoScene("game");
    fx.frame();
    // The new scene is created before the old one hears of the change, then the two take turns:
    // both "will" phases run before either "did".
    EXPECT_EQ(phases,
              (Phases{"game:create", "menu:hide will", "game:show will", "menu:hide did", "game:show did"}));

    // Back to a scene that still has its view: no second create.
    phases.clear();
    scenes().gotoScene("menu");
    fx.frame();
    EXPECT_EQ(phases, (Phases{"game:hide will", "menu:show will", "game:hide did", "menu:show did"}));
}

// Here the removal is asked for from within the change itself, in the new scene's last phase, and
// is still carried out in the same frame.
TEST_F(SceneManagerTest, SceneThatRemovesHiddenScenesOnceShown) {
    scenes().registerScene("screen",
                           [this] { return std::make_unique<RecordingScene>("screen", phases, &scenes()); });
    scenes().gotoScene("menu");
    fx.frame();
    phases.clear();
    scenes().gotoScene("screen");
    fx.frame();
    EXPECT_EQ(phases, (Phases{"screen:create", "menu:hide will", "screen:show will", "menu:hide did",
                              "screen:show did", "menu:destroy"}));
    EXPECT_FALSE(scenes().isLoaded("menu"));
    // The previous name is still reported although that scene has been destroyed, so a name from
    // getSceneName does not mean the scene is loaded.
    EXPECT_EQ(scenes().getSceneName("previous"), "menu");
    EXPECT_EQ(fx.engine().display().sceneLayer().numChildren(), 1u);

    // The menu is built anew on its next entry.
    phases.clear();
    scenes().gotoScene("menu");
    fx.frame();
    EXPECT_EQ(phases, (Phases{"menu:create", "screen:hide will", "menu:show will", "screen:hide did",
                              "menu:show did"}));
}

TEST_F(SceneManagerTest, ChangeAskedForInsideATouchWaitsForTheFixedPoint) {
    scenes().gotoScene("menu");
    fx.frame();
    phases.clear();
    auto* button = fx.engine().display().newRect(nullptr, {.x = 50, .y = 50, .width = 40, .height = 40});
    button->addTouchListener([&](const engine::TouchEvent&) {
        // This request is replaced before the fixed point, so its scene is not even created: no
        // "prizes" entry appears and isLoaded is false below.
        scenes().gotoScene("prizes");
        scenes().gotoScene("game");  // the later call wins
        phases.push_back("handler returned");
        return true;
    });
    bool sawPendingInFrame = false;
    // Shows where the fixed point lies: the listener runs after the touch handler and before the
    // change, so it still sees the request pending.
    fx.engine().frameListeners().addForLife([&](const engine::FrameEvent&) {
        sawPendingInFrame = scenes().hasPending();
        phases.push_back("frame listener");
    });
    // No separate frame call follows, because this call already carries the frame through to the
    // scene change, as the recorded phases show.
    fx.touch(engine::TouchPhase::Began, 50, 50);
    EXPECT_TRUE(sawPendingInFrame);
    EXPECT_EQ(phases, (Phases{"handler returned", "frame listener", "game:create", "menu:hide will",
                              "game:show will", "menu:hide did", "game:show did"}));
    EXPECT_FALSE(scenes().isLoaded("prizes"));
}

TEST_F(SceneManagerTest, NamesViewsAndRemoveHidden) {
    EXPECT_EQ(scenes().getSceneName("current"), "");
    scenes().gotoScene("menu");
    fx.frame();
    EXPECT_EQ(scenes().getSceneName("current"), "menu");
    EXPECT_EQ(scenes().getSceneName("previous"), "");
    scenes().gotoScene("game");
    fx.frame();
    scenes().gotoScene("prizes");
    fx.frame();
    EXPECT_EQ(scenes().getSceneName("current"), "prizes");
    EXPECT_EQ(scenes().getSceneName("previous"), "game");
    EXPECT_EQ(scenes().currentScene()->sceneName(), "prizes");

    // Hidden scenes keep their views, invisible, below the current one.
    ASSERT_NE(viewOf("menu"), nullptr);
    EXPECT_FALSE(viewOf("menu")->isVisible);
    EXPECT_FALSE(viewOf("game")->isVisible);
    EXPECT_TRUE(viewOf("prizes")->isVisible);
    auto& layer = fx.engine().display().sceneLayer();
    EXPECT_EQ(layer.child(layer.numChildren() - 1), viewOf("prizes"));

    // Handles are kept instead of pointers because the objects are about to be destroyed. Looking
    // up a handle afterwards gives null, where a kept pointer would dangle.
    engine::ObjectId menuView = viewOf("menu")->handle();
    engine::ObjectId menuRect = viewOf("menu")->child(0)->handle();
    size_t live = fx.engine().display().liveCount();
    phases.clear();
    scenes().removeHidden();
    EXPECT_TRUE(phases.empty());  // at the frame's fixed point
    fx.frame();
    // The scene shown later goes first: game was entered after menu and is destroyed before it.
    EXPECT_EQ(phases, (Phases{"game:destroy", "menu:destroy"}));
    EXPECT_FALSE(scenes().isLoaded("menu"));
    EXPECT_FALSE(scenes().isLoaded("game"));
    EXPECT_TRUE(scenes().isLoaded("prizes"));
    EXPECT_EQ(fx.engine().display().find(menuView), nullptr);
    EXPECT_EQ(fx.engine().display().find(menuRect), nullptr);
    EXPECT_EQ(layer.numChildren(), 1u);
    // Two scenes went, each with its view and the one rectangle in it: 2 x 2 = 4 objects.
    EXPECT_EQ(fx.engine().display().liveCount(), live - 4);

    // A destroyed scene is made afresh when it comes back.
    phases.clear();
    scenes().gotoScene("menu");
    fx.frame();
    EXPECT_EQ(phases.front(), "menu:create");
    EXPECT_EQ(scenes().getSceneName("previous"), "prizes");
}

TEST_F(SceneManagerTest, GoingToTheCurrentOrAnUnknownSceneChangesNothing) {
    scenes().gotoScene("menu");
    fx.frame();
    phases.clear();
    // Neither call may leave a change to apply. The unknown name comes second because the check at
    // the end reads the last log line.
    scenes().gotoScene("menu");
    scenes().gotoScene("nowhere");
    fx.frame();
    EXPECT_TRUE(phases.empty());
    EXPECT_EQ(scenes().getSceneName("current"), "menu");
    EXPECT_EQ(scenes().getSceneName("previous"), "");
    ASSERT_FALSE(fx.logLines().empty());
    EXPECT_EQ(fx.logLines().back().level, engine::LogLevel::Error);
}

// A scene that removes scenes in one of its phases (some screens clear the hidden ones as
// soon as they are made or shown): the two scenes of the change still hear every later phase,
// and whatever is not current once the change is done is destroyed after it.
TEST(SceneManagerRemovals, AskedForDuringAChangeWaitForItsEnd) {
    // Lets the base class record a phase and then calls the hook with the same text, so the hook
    // acts from inside that phase. It keeps its own copy of the name because the base's is
    // private. Destroy is not hooked.
    struct HookScene : RecordingScene {
        // The base is built first and copies the name; only then is the parameter moved into the
        // member. Moving it into the base would leave the member with a moved-from string.
        HookScene(std::string name, Phases& log, std::function<void(const std::string&)> hook)
            : RecordingScene(name, log), m_name(std::move(name)), m_hook(std::move(hook)) {}
        void create(const nlohmann::json& p) override {
            RecordingScene::create(p);
            m_hook(m_name + ":create");
        }
        void show(ScenePhase ph, const nlohmann::json& p) override {
            RecordingScene::show(ph, p);
            m_hook(m_name + (ph == ScenePhase::Will ? ":show will" : ":show did"));
        }
        void hide(ScenePhase ph) override {
            RecordingScene::hide(ph);
            m_hook(m_name + (ph == ScenePhase::Will ? ":hide will" : ":hide did"));
        }
        std::string m_name;
        std::function<void(const std::string&)> m_hook;
    };
    // Each of the five phases of a change from menu to game gets its own engine and asks for the
    // removals at that point.
    for (const char* at :
         {"game:create", "menu:hide will", "game:show will", "menu:hide did", "game:show did"}) {
        SCOPED_TRACE(at);
        // Declared before the fixture so that it is destroyed after it: scenes that go with the
        // engine still write here.
        Phases phases;
        testing_support::NullEngineFixture fx;
        auto& scenes = fx.engine().scenes();
        bool armed = false;
        auto hook = [&](const std::string& phase) {
            if (!armed || phase != at) return;
            // Names both scenes of the change, and menu can be reached by two of the requests.
            // Even so game stays, being current at the end, and menu is destroyed once.
            scenes.removeHidden();
            scenes.removeScene("game");
            scenes.removeScene("menu");
        };
        // The name is copied because the loop variable is gone when the factory runs; the rest is
        // captured by reference and lives as long as this pass of the loop.
        for (const char* name : {"menu", "game"})
            scenes.registerScene(name, [&, name] { return std::make_unique<HookScene>(name, phases, hook); });
        scenes.gotoScene("menu");
        fx.frame();
        phases.clear();
        // Set only after menu has settled, so the hook acts during the change to game and not
        // during the first entry.
        armed = true;
        scenes.gotoScene("game");
        fx.frame();
        // The same list is expected whichever phase asked: five undisturbed phases, then one
        // destroy.
        EXPECT_EQ(phases, (Phases{"game:create", "menu:hide will", "game:show will", "menu:hide did",
                                  "game:show did", "menu:destroy"}));
        EXPECT_EQ(scenes.getSceneName("current"), "game");
        EXPECT_TRUE(scenes.isLoaded("game"));
        EXPECT_FALSE(scenes.isLoaded("menu"));
    }
}

TEST_F(SceneManagerTest, RemoveAllDestroysTheCurrentSceneToo) {
    scenes().gotoScene("menu");
    fx.frame();
    scenes().gotoScene("game");
    fx.frame();
    scenes().gotoScene("prizes");  // pending, never applied
    phases.clear();
    // Unlike removeHidden, this takes effect at once, with no frame run before the checks. It also
    // drops the pending change, and the current scene gets destroy without any hide phase.
    scenes().removeAll();
    EXPECT_EQ(phases, (Phases{"game:destroy", "menu:destroy"}));
    EXPECT_EQ(scenes().currentScene(), nullptr);
    EXPECT_FALSE(scenes().hasPending());
    EXPECT_EQ(fx.engine().display().sceneLayer().numChildren(), 0u);
}

TEST_F(SceneManagerTest, StateTableIsSharedBetweenScenes) {
    // Writes in the last phase a scene hears on leaving, which makes the order of phases visible
    // to the next scene.
    struct Writer : engine::Scene {
        void hide(ScenePhase phase) override {
            if (phase == ScenePhase::Did) (*state)["stars"] = 3;
        }
        nlohmann::json* state = nullptr;
    };
    struct Reader : engine::Scene {
        void show(ScenePhase phase, const nlohmann::json&) override {
            // The default of 0 stands in for a missing key, but value() throws unless the table is
            // already a JSON object.
            if (phase == ScenePhase::Will) seen = state->value("stars", 0);
        }
        nlohmann::json* state = nullptr;
        // Starts at a value the read cannot give here, so a 0 below proves that show did run.
        int seen = -1;
    };
    // Points into a scene the manager owns. It stays valid because this test removes no scene; the
    // factory sets it when it builds one.
    Reader* reader = nullptr;
    scenes().registerScene("writer", [this] {
        auto s = std::make_unique<Writer>();
        s->state = &scenes().state();
        return s;
    });
    scenes().registerScene("reader", [this, &reader] {
        auto s = std::make_unique<Reader>();
        // Both scenes get the address of the manager's one table, not a copy, so what the writer
        // stores can be read by the reader.
        s->state = &scenes().state();
        reader = s.get();
        return s;
    });
    scenes().gotoScene("writer");
    fx.frame();
    scenes().gotoScene("reader");
    fx.frame();
    ASSERT_NE(reader, nullptr);
    // The outgoing scene's hide "did" runs after the incoming show "will".
    EXPECT_EQ(reader->seen, 0);
    EXPECT_EQ(scenes().state()["stars"], 3);
    scenes().gotoScene("writer");
    fx.frame();
    scenes().gotoScene("reader");
    fx.frame();
    // The 3 stored when writer was first left is still in the table, so the second entry reads it
    // in "show will", before writer's second "hide did".
    EXPECT_EQ(reader->seen, 3);
}

}  // namespace
