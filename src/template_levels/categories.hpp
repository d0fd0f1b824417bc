// Categories: answers questions about one level configuration object of a game built on the
// template: category values, the star thresholds of its boards and image paths. It holds one
// configuration (an empty object at first), replaced by each init that brings one.
// It logs as one-argument calls, whose text the logger prints as the channel; only init logs on
// channel "categories". Nothing here fails loudly: a question the configuration cannot answer
// (no such category, no boards, a value of another kind) gives nothing.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/log/logger.hpp"

namespace tmpl {

class Categories {
  public:
    static constexpr const char* kChannel = "categories";

    explicit Categories(foundation::Logger& logger) : m_logger(logger) {}

    // Without a configuration (nothing or null) the previous one stays.
    void init(const std::optional<nlohmann::json>& configuration = std::nullopt);

    // categories_base_dir followed by a level record's image, or by an image file name;
    // nothing when either is not a text.
    std::optional<std::string> getPath(const nlohmann::json& recordOrName) const;
    // The value under key; with a sub-key, the value under it when the key holds an object.
    // Null for nothing.
    nlohmann::json get(const std::string& key, const std::optional<std::string>& subKey = std::nullopt) const;
    // The value under key in that category; null for nothing.
    nlohmann::json getCategoryValue(const std::string& category, const std::string& key) const;
    // 3stars and 2stars of the first board of that many items.
    std::optional<std::pair<nlohmann::json, nlohmann::json>> getBoardStarLevels(
        const nlohmann::json& items) const;

    const nlohmann::json& configuration() const { return m_config; }

  private:
    foundation::Logger& m_logger;
    nlohmann::json m_config = nlohmann::json::object();
};

}  // namespace tmpl
