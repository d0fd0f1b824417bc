// Named scenes with the phases create, show ("will", "did"), hide ("will", "did") and destroy.
// A scene change asked for at any time is applied at the frame's fixed point, in this order
// within one frame: the new scene's create (when it has no view), the old scene's hide "will",
// the new scene's show "will", the old scene's hide "did", the new scene's show "did". Hidden
// scenes keep their view (invisible) until removeHidden() destroys them. Removals, asked for
// from anywhere (a phase, a timer, a touch, a key), are applied at the same fixed point: those
// asked for before a pending change first, the others once the change is done (sparing the
// new current scene). The manager also holds the shared state table that screens read.
//
// Each scene owns a Scope for its timers, animations, listeners and completions; destroying
// the scene clears it right after the scene's destroy phase, so nothing it left pending calls
// into it afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/display/display_tree.hpp"
#include "engine/scene/scope.hpp"

namespace engine {

enum class ScenePhase { Will, Did };

class SceneManager;

class Scene {
  public:
    virtual ~Scene() = default;
    virtual void create(const nlohmann::json& params) { (void)params; }
    virtual void show(ScenePhase phase, const nlohmann::json& params) {
        (void)phase;
        (void)params;
    }
    virtual void hide(ScenePhase phase) { (void)phase; }
    virtual void destroy() {}

    // The scene's own group in the scene layer, made before create(); the manager owns it.
    Group* view() const { return m_view; }
    const std::string& sceneName() const { return m_name; }
    // What the scene has pending; cleared when the scene is destroyed. Valid from create() on.
    Scope& scope() const { return *m_scope; }

  private:
    friend class SceneManager;
    Group* m_view = nullptr;
    std::string m_name;
    std::unique_ptr<Scope> m_scope;
};

class SceneManager {
  public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    // Scenes' views go in the tree's scene layer; each scene's scope schedules with scopeParts.
    SceneManager(DisplayTree& tree, const Log& log, ScopeParts scopeParts);
    ~SceneManager();

    void registerScene(const std::string& name, Factory factory);
    bool hasScene(const std::string& name) const;
    // Deferred to applyPending(); a later call in the same frame wins.
    void gotoScene(const std::string& name, nlohmann::json params = nullptr);
    // "current" or "previous"; empty when there is none.
    std::string getSceneName(std::string_view which) const;
    Scene* currentScene() const;
    // Destroys, at the fixed point, every scene that is not the current one then.
    void removeHidden();
    // Destroys, at the fixed point, the named scene unless it is current then.
    void removeScene(const std::string& name);
    // Destroys every scene, the current one too, and drops a pending change: for shutdown,
    // while what the scenes use is still there. Not from inside a scene's phase.
    void removeAll();
    bool isLoaded(const std::string& name) const;

    // Applies pending removals and a pending scene change; the frame calls it at its fixed point.
    void applyPending();
    bool hasPending() const { return m_pending.has_value() || !m_before.empty() || !m_after.empty(); }

    nlohmann::json& state() { return m_state; }

  private:
    struct Pending {
        std::string name;
        nlohmann::json params;
    };
    struct Removal {
        std::string name;  // empty: every hidden scene
    };
    void change(const Pending& next);
    void destroyScene(const std::string& name);
    void record(Removal removal);
    void applyRemovals(std::vector<Removal> removals);

    DisplayTree& m_tree;
    const Log& m_log;
    ScopeParts m_scopeParts;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::unique_ptr<Scene>> m_loaded;
    std::string m_current, m_previous;
    std::optional<Pending> m_pending;
    bool m_changing = false;        // inside applyPending's phases
    std::vector<Removal> m_before;  // asked for with no change pending
    std::vector<Removal> m_after;   // asked for while a change was pending or under way
    nlohmann::json m_state = nlohmann::json::object();
};

}  // namespace engine
