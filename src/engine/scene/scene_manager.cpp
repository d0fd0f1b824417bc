#include "engine/scene/scene_manager.hpp"

#include <utility>

namespace engine {

SceneManager::SceneManager(DisplayTree& tree, const Log& log) : m_tree(tree), m_log(log) {}

SceneManager::~SceneManager() {
    // Scenes may touch the tree in destroy(); the tree outlives the manager.
    removeAll();
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
    m_factories[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const { return m_factories.count(name) > 0; }

bool SceneManager::isLoaded(const std::string& name) const { return m_loaded.count(name) > 0; }

void SceneManager::gotoScene(const std::string& name, nlohmann::json params) {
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
    if (!m_pending) return;
    Pending next = std::move(*m_pending);
    m_pending.reset();
    if (next.name == m_current && isLoaded(next.name)) return;
    // Removals asked for by a phase of this change are recorded: both scenes still hear their
    // later phases. They are applied once the change is done, against the new current scene.
    m_changing = true;
    change(next);
    m_changing = false;
    auto doomed = std::move(m_doomed);
    m_doomed.clear();
    bool hidden = std::exchange(m_removeHiddenAfter, false);
    for (auto& name : doomed) removeScene(name);
    if (hidden) removeHidden();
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
    incoming->sceneName = next.name;
    bool fresh = incoming->view == nullptr;
    if (fresh) {
        incoming->view = m_tree.newGroup(&m_tree.sceneLayer());
        incoming->view->name = next.name;
    }
    incoming->view->isVisible = true;
    incoming->view->toFront();
    Group* incomingView = incoming->view;
    if (fresh) incoming->create(next.params);

    Scene* outgoing = currentScene();
    if (outgoing == incoming) outgoing = nullptr;
    if (outgoing) outgoing->hide(ScenePhase::Will);
    incoming->show(ScenePhase::Will, next.params);
    if (outgoing) {
        outgoing->hide(ScenePhase::Did);
        if (outgoing->view) outgoing->view->isVisible = false;
    }
    if (!m_current.empty() && m_current != next.name) m_previous = m_current;
    m_current = next.name;
    if (incomingView == incoming->view) incoming->show(ScenePhase::Did, next.params);
}

void SceneManager::destroyScene(const std::string& name) {
    auto it = m_loaded.find(name);
    if (it == m_loaded.end()) return;
    std::unique_ptr<Scene> scene = std::move(it->second);
    m_loaded.erase(it);
    scene->destroy();
    if (scene->view) scene->view->removeSelf();
    scene->view = nullptr;
}

void SceneManager::removeHidden() {
    if (m_changing) {
        m_removeHiddenAfter = true;
        return;
    }
    std::vector<std::string> hidden;
    for (auto& [name, scene] : m_loaded)
        if (name != m_current) hidden.push_back(name);
    for (auto& name : hidden) destroyScene(name);
}

void SceneManager::removeScene(const std::string& name) {
    if (m_changing) {
        m_doomed.push_back(name);
        return;
    }
    if (name != m_current) destroyScene(name);
}

void SceneManager::removeAll() {
    m_pending.reset();
    while (!m_loaded.empty()) destroyScene(m_loaded.begin()->first);
    m_current.clear();
}

}  // namespace engine
