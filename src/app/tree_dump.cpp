/*
 * Walks the display tree depth first from the stage and builds nested JSON objects, with the scene
 * manager's two scene names beside the root.
 */
#include "app/tree_dump.hpp"

#include <nlohmann/json.hpp>

#include "engine/display/display_object.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_manager.hpp"

namespace app {

namespace {
// The fields every object has, then the kind's own; containers list their children.
nlohmann::json dumpObject(const engine::DisplayObject& o) {
    nlohmann::json j = {{"kind", std::string(o.kindName())},
                        {"name", o.name},
                        {"x", o.x},
                        {"y", o.y},
                        {"width", o.width},
                        {"height", o.height},
                        {"alpha", o.alpha},
                        {"isVisible", o.isVisible},
                        {"isHitTestable", o.isHitTestable}};
    // Runs once the shared fields are in j, so the kind adds its own to the same object.
    o.describe(j);
    if (o.isContainer()) {
        // Made an array up front: a container with no children gives [], where a default json
        // value would give null.
        nlohmann::json kids = nlohmann::json::array();
        for (size_t i = 0; i < o.childCount(); ++i) kids.push_back(dumpObject(*o.childAt(i)));
        j["children"] = std::move(kids);
    }
    return j;
}
}  // namespace

nlohmann::json dumpTree(engine::Engine& engine) {
    return {{"currentScene", engine.scenes().getSceneName("current")},
            {"previousScene", engine.scenes().getSceneName("previous")},
            {"stage", dumpObject(engine.display().stage())}};
}

}  // namespace app
