/*
 * Answers from m_lists when it can; otherwise it locates the package, reads its file and stores
 * the whole decoded object before picking out `levels`.
 */
#include "template_levels/levels_for_packages.hpp"

#include <utility>

#include "engine/storage/json_file.hpp"

namespace tmpl {

using nlohmann::json;

LevelsForPackages::LevelsForPackages(const engine::Storage& storage, foundation::Logger& logger,
                                     PackageLocator locate, std::string levelFile)
    : m_storage(storage), m_logger(logger), m_locate(std::move(locate)), m_levelFile(std::move(levelFile)) {}

std::optional<json> LevelsForPackages::getLevels(const std::string& packageId) {
    auto known = m_lists.find(packageId);
    if (known == m_lists.end()) {
        // An empty locator is treated like an unknown package, because calling an empty
        // std::function throws.
        const std::optional<FileLocation> where = m_locate ? m_locate(packageId) : std::nullopt;
        if (!where) {
            m_logger.warning(kChannel, "No location for the levels of package " + packageId);
            return std::nullopt;
        }
        std::optional<json> list = engine::readJson(m_storage, where->path + "/" + m_levelFile, where->base);
        if (!list || !list->is_object()) {
            m_logger.warning(kChannel, "No level list for package " + packageId + " in " + where->path);
            return std::nullopt;
        }
        // Reached only with a decoded object, so failures are not remembered. An object without
        // `levels` is kept, and later calls give nothing without reading again.
        known = m_lists.emplace(packageId, std::move(*list)).first;
    }
    auto levels = known->second.find("levels");
    if (levels == known->second.end()) return std::nullopt;
    return *levels;
}

}  // namespace tmpl
