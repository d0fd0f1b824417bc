#include "app/tree_dump.hpp"

namespace app {

namespace {
nlohmann::json dumpObject(engine::DisplayObject& o) {
    nlohmann::json j = {{"kind", engine::kindName(o.kind())}, {"name", o.name},        {"x", o.x},
                        {"y", o.y},                           {"width", o.width},      {"height", o.height},
                        {"alpha", o.alpha},                   {"isVisible", o.isVisible},
                        {"isHitTestable", o.isHitTestable}};
    if (auto* img = dynamic_cast<engine::ImageObject*>(&o)) j["image"] = img->imagePath;
    if (auto* txt = dynamic_cast<engine::TextObject*>(&o)) j["text"] = txt->text();
    if (auto* g = dynamic_cast<engine::Group*>(&o)) {
        nlohmann::json kids = nlohmann::json::array();
        for (size_t i = 0; i < g->numChildren(); ++i) kids.push_back(dumpObject(*g->child(i)));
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
