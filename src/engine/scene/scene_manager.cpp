/*
 * Keeps the loaded scenes by name and carries out changes and removals that were only noted when
 * asked for. gotoScene fills one pending slot, and the removal requests go to one of two lists;
 * applyPending works through the first list, then the change, then the second list. Scene code
 * called along the way may ask for more, so the slot and the lists are emptied before they are
 * acted on. removeAll skips this queue and destroys at once.
 */
#include "engine/scene/scene_manager.hpp"

#include <utility>

namespace engine {

SceneManager::SceneManager(DisplayTree& tree, const Log& log, ScopeParts scopeParts)
    : m_tree(tree), m_log(log), m_scopeParts(std::move(scopeParts)) {}

SceneManager::~SceneManager() {
    // Scenes may touch the tree in destroy(); the tree outlives the manager.
    removeAll();
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
    m_factories[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const {
    return m_factories.count(name) > 0;
}

bool SceneManager::isLoaded(const std::string& name) const {
    return m_loaded.count(name) > 0;
}

void SceneManager::gotoScene(const std::string& name, nlohmann::json params) {
    // Checked here so that change() finds a factory under the name. A refused call leaves an
    // earlier pending change in place.
    if (!hasScene(name)) {
        m_log.error("composer", "no scene named " + name);
        return;
    }
    m_pending = Pending{name, std::move(params)};
}

std::string SceneManager::getSceneName(std::string_view which) const {
    if (which == "current") return m_current;
    if (which == "previous") return m_previous;
    return {};
}

Scene* SceneManager::currentScene() const {
    auto it = m_loaded.find(m_current);
    return it == m_loaded.end() ? nullptr : it->second.get();
}

void SceneManager::applyPending() {
    // A removal never runs inside the handler that asked for it (the scene may be the one
    // running). Those asked for before the change go first, so "remove B, go to B" makes B
    // afresh; those asked for during the change's phases wait until both scenes have heard
    // every phase, and then spare the new current scene.
    applyRemovals(std::exchange(m_before, {}));
    if (m_pending) {
        Pending next = std::move(*m_pending);
        // Emptied before the phases run, so a gotoScene called from one of them is kept for the
        // next applyPending.
        m_pending.reset();
        // Going to the scene already shown runs no phase, and the new params are dropped.
        if (next.name != m_current || !isLoaded(next.name)) {
            m_changing = true;
            change(next);
            m_changing = false;
        }
    }
    applyRemovals(std::exchange(m_after, {}));
}

// The order of the calls picks the list. With A current, removeScene("B") then gotoScene("B")
// destroys B and makes it again; gotoScene("B") then removeScene("B") keeps B, which is current by
// the time m_after is applied.
void SceneManager::record(Removal removal) {
    (m_pending || m_changing ? m_after : m_before).push_back(std::move(removal));
}

void SceneManager::applyRemovals(std::vector<Removal> removals) {
    for (auto& r : removals) {
        if (!r.name.empty()) {
            if (r.name != m_current) destroyScene(r.name);
            continue;
        }
        // The names are gathered first because destroyScene erases from m_loaded, which would
        // invalidate the iterator of a loop over it.
        std::vector<std::string> hidden;
        for (auto& [name, scene] : m_loaded)
            if (name != m_current) hidden.push_back(name);
        for (auto& name : hidden) destroyScene(name);
    }
}

void SceneManager::change(const Pending& next) {
    auto it = m_loaded.find(next.name);
    if (it == m_loaded.end()) {
        std::unique_ptr<Scene> scene = m_factories[next.name]();
        if (!scene) {
            m_log.error("composer", "scene " + next.name + " could not be made");
            return;
        }
        it = m_loaded.emplace(next.name, std::move(scene)).first;
    }
    Scene* incoming = it->second.get();
    incoming->m_name = next.name;
    if (!incoming->m_scope) incoming->m_scope = std::make_unique<Scope>(m_scopeParts);
    bool fresh = incoming->m_view == nullptr;
    if (fresh) {
        incoming->m_view = m_tree.newGroup(&m_tree.sceneLayer());
        incoming->m_view->name = next.name;
    }
    incoming->m_view->isVisible = true;
    incoming->m_view->toFront();
    Group* incomingView = incoming->m_view;
    if (fresh) incoming->create(next.params);

    Scene* outgoing = currentScene();
    if (outgoing == incoming) outgoing = nullptr;
    if (outgoing) outgoing->hide(ScenePhase::Will);
    incoming->show(ScenePhase::Will, next.params);
    if (outgoing) {
        outgoing->hide(ScenePhase::Did);
        if (outgoing->m_view) outgoing->m_view->isVisible = false;
    }
    if (!m_current.empty() && m_current != next.name) m_previous = m_current;
    // Set between the two Did phases: hide still finds the old name as "current", while show finds
    // the new one.
    m_current = next.name;
    if (incomingView == incoming->m_view) incoming->show(ScenePhase::Did, next.params);
}

void SceneManager::destroyScene(const std::string& name) {
    auto it = m_loaded.find(name);
    if (it == m_loaded.end()) return;
    std::unique_ptr<Scene> scene = std::move(it->second);
    // The name may refer to the very key erased here, as when removeAll passes it, so it must not
    // be read below.
    m_loaded.erase(it);
    scene->destroy();
    // Nothing the scene left pending may reach it once it is gone.
    if (scene->m_scope) scene->m_scope->clear();
    if (scene->m_view) scene->m_view->removeSelf();
    scene->m_view = nullptr;
}

void SceneManager::removeHidden() {
    record({});
}

void SceneManager::removeScene(const std::string& name) {
    // An empty name is how removeHidden marks every hidden scene, so it must not reach record()
    // from here.
    if (name.empty()) return;
    record({name});
}

void SceneManager::removeAll() {
    m_pending.reset();
    m_before.clear();
    m_after.clear();
    while (!m_loaded.empty()) destroyScene(m_loaded.begin()->first);
    m_current.clear();
}

}  // namespace engine
