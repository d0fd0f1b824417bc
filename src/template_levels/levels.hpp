// Levels: per content package, the list of levels (pictures) with their file paths, the
// player's position in it (current level, current difficulty, the game's display setting) and
// a score per level and difficulty, kept in levelState.json in the application-support folder.
// Log channel "levels".
//
// The caller gives each package's level configuration and package entry to init once; Levels
// keeps them, and the level state it builds, for its own life. Nothing is written until
// persist(). Every operation but init and persist names the package by its id; one that names
// a package init has not registered says so in one line, gives nothing and changes nothing.
//
// Level records are JSON objects. init gives each its position as `id` (from 1), `imagePath`
// and `thumbnailPath` (the package's level folder followed by `image` and `thumbnail`), the
// base folder of its pictures as `path` (in memory only: persist leaves it out) and that
// folder's name as `stringPath`, which brings `path` back at the next load. The texts of both
// are "resource", "documents" and "applicationSupport"; a package neither bundled nor
// downloaded has no base folder, and its records have neither field (a reload counts them as
// resource files).
//
// How it fails: a missing or undecodable levelState.json leaves the start values; a saved key
// the game reads that holds another kind of value (a level id that is no whole number, levels
// that are no list of records) is skipped with one line and the start value stays. persist
// keeps the saved entries of packages this run has not registered, so progress in a package
// the player did not open is never lost.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/log/logger.hpp"

namespace tmpl {

// A file and the base folder it lies in.
struct FileLocation {
    std::string path;
    engine::BaseDir base = engine::BaseDir::Resource;
    bool operator==(const FileLocation&) const = default;
};

struct LevelReward {
    nlohmann::json reward;
    nlohmann::json rewardType;
};

class Levels {
  public:
    static constexpr const char* kChannel = "levels";
    static constexpr const char* kStateFile = "levelState.json";

    // The difficulties the game's puzzle engine publishes (records with name and pieces), or
    // null when it has none. Asked only by games of type "jigsaw".
    using PuzzleDifficulties = std::function<nlohmann::json()>;

    // The storage, the logger, the app settings (for the game type) and the random source must
    // outlive Levels.
    Levels(const engine::Storage& storage, foundation::Logger& logger,
           const foundation::AppSettings& appSettings, engine::Rng& rng,
           PuzzleDifficulties puzzleDifficulties = {});

    // configuration: {levels: [records], difficulty: [{name, pieces}]}; package: {id, bundled,
    // downloaded}. A second init for the same package id changes nothing.
    void init(nlohmann::json configuration, const nlohmann::json& package);
    // Writes the level state of every package (without `path`); true when it was written.
    [[nodiscard]] bool persist();

    std::optional<nlohmann::json> getLevels(const std::string& packageId) const;
    // The first level record with that id.
    std::optional<nlohmann::json> getLevel(int levelId, const std::string& packageId) const;
    // The imagePath of the level with that id, or of the level record given.
    std::optional<std::string> getLevelImage(const nlohmann::json& levelIdOrRecord,
                                             const std::string& packageId) const;
    // The imagePath of a level drawn uniformly from the list.
    std::optional<std::string> getRandomLevelImage(const std::string& packageId) const;
    // background.jpg of a bundled or downloaded package.
    std::optional<FileLocation> getBackgroundImageForPackage(const std::string& packageId) const;

    std::optional<int> getCurrentLevel(const std::string& packageId) const;
    void setCurrentLevel(int levelId, const std::string& packageId);
    // The level after (before) the one with that id, or after (before) the current one when no
    // id is given; past either end, and for an id not in the list, it wraps.
    std::optional<int> getNextLevel(std::optional<int> levelId, const std::string& packageId) const;
    std::optional<int> getPreviousLevel(std::optional<int> levelId, const std::string& packageId) const;
    void incrementCurrentLevel(const std::string& packageId);
    void decrementCurrentLevel(const std::string& packageId);

    // The level is the one at that position of the list. With a difficulty (a piece count): the
    // score at it (null when none is set); without one: how many of its scores equal 1. 0 for a
    // level without scores; nothing for a package not registered.
    std::optional<nlohmann::json> getScoreForLevel(int levelId, std::optional<double> pieces,
                                                   const std::string& packageId) const;
    void setScoreForLevelAndDifficulty(int levelId, double pieces, nlohmann::json score,
                                       const std::string& packageId);

    std::optional<nlohmann::json> getDifficulties(const std::string& packageId) const;
    std::optional<int> getCurrentDifficultyId(const std::string& packageId) const;
    void setCurrentDifficultyId(int difficultyId, const std::string& packageId);
    // The current difficulty id becomes the position (from 1) of the first difficulty with that
    // piece count; none with it changes nothing.
    void setCurrentDifficulty(double pieces, const std::string& packageId);
    // The pieces of the difficulty whose id is the current difficulty id.
    std::optional<nlohmann::json> getCurrentDifficultyValue(const std::string& packageId) const;

    std::optional<nlohmann::json> getSettings(const std::string& packageId) const;
    void setSettings(nlohmann::json settings, const std::string& packageId);

    // reward and rewardType of the current level's record.
    std::optional<LevelReward> getRewardForCurrentLevel(const std::string& packageId) const;

    // The base folder a record's `path` names, or nothing when it has none.
    static std::optional<engine::BaseDir> baseDirOf(const nlohmann::json& record);

  private:
    struct Package {
        nlohmann::json configuration;  // its level records live in the state
        nlohmann::json entry;
        nlohmann::json state;  // currentLevel, currentDifficulty, currentSettings, levels
    };

    void setUpLevels(Package& package, const std::string& id);
    void takeDifficultiesFromPuzzle(Package& package) const;
    void loadState(Package& package, const std::string& id);
    // The saved entry's keys over the start values, each of the kind the game reads.
    void restoreSaved(Package& package, nlohmann::json saved, const std::string& id);

    const Package* find(const std::string& packageId) const;
    Package* find(const std::string& packageId);

    struct Parts {
        const engine::Storage& storage;
        foundation::Logger& logger;
        const foundation::AppSettings& appSettings;
        engine::Rng& rng;
        PuzzleDifficulties puzzleDifficulties;
    };
    Parts m_ctx;
    std::map<std::string, Package> m_packages;
};

}  // namespace tmpl
