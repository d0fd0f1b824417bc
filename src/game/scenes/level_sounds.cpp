/*
 * Resolves sounds by path through a map, so a stream is loaded only on a miss, and plays the
 * resulting handle on a channel.
 */
#include "game/scenes/level_sounds.hpp"

namespace game {

engine::SoundHandle LevelSounds::get(engine::Audio& audio, foundation::Logger& logger,
                                     const std::string& path) {
    if (auto it = m_sounds.find(path); it != m_sounds.end()) return it->second;
    std::string why;
    const auto sound = audio.loadStream(path, engine::BaseDir::Resource, &why);
    if (!sound) {
        logger.warning("LevelScene", "cannot load the sound ", path, ": ", why);
        return {};
    }
    m_sounds.emplace(path, sound);
    return sound;
}

int LevelSounds::play(engine::Audio* audio, foundation::Logger& logger, const std::string& path,
                      int channel) {
    // The null test must come before get, which takes the backend by reference.
    if (!audio) return 0;
    const auto sound = get(*audio, logger, path);
    if (!sound) return 0;
    return audio->play(sound, {.channel = channel});
}

}  // namespace game
