// The sound module: categories of sounds from settings.json's sound section, background
// music on channel 1, effects on channel 2.
#pragma once

#include <nlohmann/json.hpp>

namespace foundation {

class Sound {
public:
    void init(const nlohmann::json& section, bool musicOn) {
        m_section = section;
        m_musicOn = musicOn;
        m_initialised = true;
    }
    bool initialised() const { return m_initialised; }
    void stopAll() {}

private:
    nlohmann::json m_section;
    bool m_musicOn = true;
    bool m_initialised = false;
};

}  // namespace foundation
