// Named scenes with the phases create, show ("will", "did"), hide ("will", "did") and destroy.
// A scene change asked for at any time is applied at the frame's fixed point, in this order
// within one frame: the new scene's create (when it has no view), the old scene's hide "will",
// the new scene's show "will", the old scene's hide "did", the new scene's show "did". Hidden
// scenes keep their view (invisible) until removeHidden() destroys them. The manager also
// holds the shared state table that screens read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/display/display_tree.hpp"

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

    // The scene's own group in the scene layer; the scene manager owns it.
    Group* view = nullptr;
    std::string sceneName;
};

class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    SceneManager(DisplayTree& tree, const Log& log);
    ~SceneManager();

    void registerScene(const std::string& name, Factory factory);
    bool hasScene(const std::string& name) const;
    // Deferred to applyPending(); a later call in the same frame wins.
    void gotoScene(const std::string& name, nlohmann::json params = nullptr);
    // "current" or "previous"; empty when there is none.
    std::string getSceneName(std::string_view which) const;
    Scene* currentScene() const;
    // Destroys every scene that is not the current one. Asked for by a scene's phase during a
    // change, it waits until the change is done (and then spares the new current scene).
    void removeHidden();
    // Destroys the named scene unless it is current; during a change, as removeHidden.
    void removeScene(const std::string& name);
    // Destroys every scene, the current one too, and drops a pending change: for shutdown,
    // while what the scenes use is still there. Not from inside a scene's phase.
    void removeAll();
    bool isLoaded(const std::string& name) const;

    // Applies a pending scene change; the frame calls it at its fixed point.
    void applyPending();
    bool hasPending() const { return m_pending.has_value(); }

    nlohmann::json& state() { return m_state; }

private:
    struct Pending {
        std::string name;
        nlohmann::json params;
    };
    void change(const Pending& next);
    void destroyScene(const std::string& name);

    DisplayTree& m_tree;
    const Log& m_log;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::unique_ptr<Scene>> m_loaded;
    std::string m_current, m_previous;
    std::optional<Pending> m_pending;
    bool m_changing = false;  // inside applyPending's phases
    std::vector<std::string> m_doomed;
    bool m_removeHiddenAfter = false;
    nlohmann::json m_state = nlohmann::json::object();
};

}  // namespace engine
