/*
 * Keeps one JSON configuration and answers lookups in it. get returns null for whatever it cannot
 * find, and the category and board questions build on it, while getPath reads the configuration
 * directly. Results are copies, so they outlast a later init.
 */
#include "template_levels/categories.hpp"

namespace tmpl {

using nlohmann::json;

void Categories::init(const std::optional<json>& configuration) {
    if (!configuration || configuration->is_null()) {
        m_logger.log("WARNING. No levels cfg supplied");
        return;
    }
    m_logger.log(kChannel, "Categories: Initializing", *configuration);
    m_config = *configuration;
}

std::optional<std::string> Categories::getPath(const json& recordOrName) const {
    const json* name = &recordOrName;
    if (recordOrName.is_object()) {
        auto image = recordOrName.find("image");
        name = image == recordOrName.end() ? nullptr : &*image;
    }
    // init accepts JSON of whatever kind, so a configuration that is no object uses end() as "not
    // found", and one test below covers both cases.
    auto base = m_config.is_object() ? m_config.find("categories_base_dir") : m_config.end();
    if (!name || !name->is_string() || base == m_config.end() || !base->is_string()) {
        m_logger.warning("getPath: no image path without a base folder and an image name");
        return std::nullopt;
    }
    // Joined without a separator: "levels/" and "cat.png" give "levels/cat.png", so the base
    // folder has to bring its own slash.
    return base->get<std::string>() + name->get<std::string>();
}

json Categories::get(const std::string& key, const std::optional<std::string>& subKey) const {
    if (!m_config.is_object()) return nullptr;
    auto value = m_config.find(key);
    if (value == m_config.end()) return nullptr;
    if (!subKey) return *value;
    if (!value->is_object()) return nullptr;
    auto sub = value->find(*subKey);
    return sub == value->end() ? json() : *sub;
}

json Categories::getCategoryValue(const std::string& category, const std::string& key) const {
    const json categories = get("categories");
    // Without a categories object the answer is null and no line is logged; the warning below is
    // for a missing or malformed entry.
    if (!categories.is_object()) return nullptr;
    auto entry = categories.find(category);
    if (entry == categories.end() || !entry->is_object()) {
        m_logger.log("WARNING: Category " + category + " doesn't exist");
        return nullptr;
    }
    auto value = entry->find(key);
    json result = value == entry->end() ? json() : *value;
    m_logger.log("getCategoryValue: Returning " + foundation::textOf(result));
    return result;
}

std::optional<std::pair<json, json>> Categories::getBoardStarLevels(const json& items) const {
    m_logger.log("getBoardStarLevels");
    const json boards = get("boards");
    if (!boards.is_array()) return std::nullopt;
    for (const json& board : boards) {
        // value() throws on anything but an object, hence the test before it. The comparison is by
        // JSON value: 12 matches 12.0 but not "12".
        if (!board.is_object() || board.value("items", json()) != items) continue;
        return std::make_pair(board.value("3stars", json()), board.value("2stars", json()));
    }
    return std::nullopt;
}

}  // namespace tmpl
