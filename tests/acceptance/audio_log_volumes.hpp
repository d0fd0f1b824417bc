// Reads a runner's --audio-log back as its plays, each with the volume its channel had at that
// moment (from the log's volume lines; a channel nobody set plays at 1), for the tests of what
// plays turned down.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// The log's lines, each parsed (a line that is not JSON reads as a discarded value); blank lines
// are skipped.
inline std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

inline bool isScratchLoop(const std::string& path) {
    return path == "Classes/Engine/Swipe4.wav" || path == "Classes/Engine/spray.wav";
}

inline std::vector<std::pair<nlohmann::json, double>> playsWithVolume(
    const std::vector<nlohmann::json>& log) {
    std::vector<std::pair<nlohmann::json, double>> out;
    std::map<int, double> volume;
    for (const auto& e : log) {
        if (!e.is_object()) continue;
        const std::string op = e.value("op", "");
        const int channel = e.value("channel", 0);
        if (op == "volume" && e.contains("volume")) {
            if (channel == 0) {
                for (int ch = 1; ch <= 32; ++ch) volume[ch] = e["volume"].get<double>();
            } else {
                volume[channel] = e["volume"].get<double>();
            }
        } else if (op == "play") {
            out.emplace_back(e, volume.contains(channel) ? volume[channel] : 1.0);
        }
    }
    return out;
}

}  // namespace testing_support
