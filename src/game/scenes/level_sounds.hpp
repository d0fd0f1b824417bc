// The sounds a screen plays straight on an audio channel, past the sound module and its
// switch (the chooser's selection sound): each file is loaded as a stream the first time it
// is asked for and kept, by path, for the rest of the run, so rebuilding a screen loads
// nothing again. The composition root owns one; the handles belong to the audio backend,
// which outlives it.
//
// How it fails: a file that does not load logs one warning on channel "LevelScene" and is
// not kept, so the next call tries again; playing it plays nothing.
#pragma once

#include <map>
#include <string>

#include "engine/audio/audio.hpp"
#include "foundation/log/logger.hpp"

namespace game {

class LevelSounds {
  public:
    // The loaded sound, from the cache or loaded now; empty when the file does not load.
    engine::SoundHandle get(engine::Audio& audio, foundation::Logger& logger, const std::string& path);
    // Plays the sound of path on the channel; the channel used, 0 when nothing plays.
    int play(engine::Audio* audio, foundation::Logger& logger, const std::string& path, int channel);
    size_t size() const { return m_sounds.size(); }

  private:
    std::map<std::string, engine::SoundHandle> m_sounds;
};

}  // namespace game
