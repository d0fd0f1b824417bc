// The font choice: init takes the font map of settings.json.
#pragma once

#include <nlohmann/json.hpp>

namespace foundation {

class Fonts {
public:
    void init(const nlohmann::json& fontMap) { m_map = fontMap; }
    const nlohmann::json& map() const { return m_map; }

private:
    nlohmann::json m_map;
};

}  // namespace foundation
