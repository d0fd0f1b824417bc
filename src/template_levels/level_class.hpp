// LevelClass: the skeleton of a level object for games built on the template. It wraps one
// level record (a new empty one when none is given) and offers the score and image-path
// operations a game fills in; here they take nothing, change nothing and answer nothing.
// The object owns its record; nothing here fails.
#pragma once

#include <utility>

#include <nlohmann/json.hpp>

namespace tmpl {

class LevelClass {
  public:
    explicit LevelClass(nlohmann::json record = nlohmann::json::object()) : m_record(std::move(record)) {}

    const nlohmann::json& record() const { return m_record; }
    nlohmann::json& record() { return m_record; }

    // The game's own level kinds give these a meaning.
    void GetScore() const {}
    void SetScore() {}
    void AddScore() {}
    void GetImagePath() const {}
    void SetImagePath() {}

  private:
    nlohmann::json m_record;
};

}  // namespace tmpl
