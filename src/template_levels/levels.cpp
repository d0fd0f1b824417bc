/*
 * Builds one JSON state per package and serves later reads and writes from memory. In init,
 * setUpLevels moves the records out of the configuration into the state, loadState adds zero
 * scores and start values, and restoreSaved lays the saved entry over them. After that the four
 * state keys exist and the current ids are whole numbers, so the getters index and convert without
 * asking again. The accessors go through find, which logs an unknown package. Setters change only
 * the state in m_packages; persist merges it into the file.
 */
#include "template_levels/levels.hpp"

#include <algorithm>
#include <utility>

#include "engine/storage/json_file.hpp"
#include "template_levels/package_entry.hpp"

namespace tmpl {

using foundation::textOf;
using nlohmann::json;

namespace {

// These texts are also what stripPaths leaves in the file as `stringPath`, and restoreSaved
// compares against them. Changing one makes entries saved with the old text fall back to the
// resource folder.
constexpr const char* kResourceText = "resource";
constexpr const char* kDocumentsText = "documents";
constexpr const char* kSupportText = "applicationSupport";

// Tests the stored JSON type, not the value: 2 passes, while 2.0, "2" and null do not.
bool isWholeNumber(const json& value) {
    return value.is_number_integer() || value.is_number_unsigned();
}

// The text a piece count is filed under in a score object ("16").
std::string scoreKey(double pieces) {
    // Goes through a JSON number so that reading and writing a score produce the same key from the
    // same piece count. A second way of formatting it would miss the scores already saved.
    return textOf(json(pieces));
}

// The counterpart of baseDirOf, which turns these texts back into a base; a new base folder needs
// a case in both and in restoreSaved.
const char* baseText(engine::BaseDir base) {
    switch (base) {
        case engine::BaseDir::Documents:
            return kDocumentsText;
        case engine::BaseDir::ApplicationSupport:
            return kSupportText;
        default:
            return kResourceText;
    }
}

// Where the level pictures of a package lie: bundled ones in the resource tree, downloaded ones
// in documents; any other has a folder but no base.
struct LevelFolder {
    std::string folder;
    std::optional<engine::BaseDir> base;
};

// `bundled` is asked first, so an entry with both marks counts as bundled. For id "cats" the
// folder is "assets/packages/cats/levels/" when bundled and "cats/levels/" when downloaded.
LevelFolder levelFolder(const json& entry, const std::string& id) {
    if (isSet(entry, "bundled")) return {"assets/packages/" + id + "/levels/", engine::BaseDir::Resource};
    if (isSet(entry, "downloaded")) return {id + "/levels/", engine::BaseDir::Documents};
    return {"assets/packages/" + id + "/levels/", std::nullopt};
}

// The level record at a position (from 1) of a state's list; const or not as the state is.
template <class Json>
Json* levelAt(Json& state, int levelId) {
    Json& levels = state["levels"];
    // The lower bound is tested before the cast, since a negative int would turn into a huge
    // size_t. With three levels, 1 to 3 give a record and 0 or 4 give null.
    if (!levels.is_array() || levelId < 1 || static_cast<size_t>(levelId) > levels.size()) return nullptr;
    return &levels[static_cast<size_t>(levelId) - 1];
}

// Works in place, so persist hands it a copy; the records in memory keep their `path`.
void stripPaths(json& state) {
    auto levels = state.find("levels");
    if (levels == state.end() || !levels->is_array()) return;
    for (json& record : *levels)
        if (record.is_object()) record.erase("path");
}

}  // namespace

// The puzzle function is only stored here. It is called during init, so the difficulties it gives
// are those of that moment.
Levels::Levels(const engine::Storage& storage, foundation::Logger& logger,
               const foundation::AppSettings& appSettings, engine::Rng& rng,
               PuzzleDifficulties puzzleDifficulties)
    : m_ctx{storage, logger, appSettings, rng, std::move(puzzleDifficulties)} {}

// Nothing means there is no `path` text at all; a text that is neither of the two named ones
// counts as resource, the same fallback restoreSaved uses.
std::optional<engine::BaseDir> Levels::baseDirOf(const json& record) {
    if (!record.is_object()) return std::nullopt;
    auto path = record.find("path");
    if (path == record.end() || !path->is_string()) return std::nullopt;
    if (*path == kDocumentsText) return engine::BaseDir::Documents;
    if (*path == kSupportText) return engine::BaseDir::ApplicationSupport;
    return engine::BaseDir::Resource;
}

// The checks come before the package is entered in m_packages, so a refused call registers nothing
// and a later init with the same id can still succeed. Once entered, a repeat returns early and
// keeps the progress made in this run.
void Levels::init(json configuration, const json& package) {
    m_ctx.logger.debug(kChannel, "LEVELS INIT", configuration, package);
    if (!package.is_object() || !package.contains("id") || !package["id"].is_string()) {
        m_ctx.logger.warning(kChannel, "A package entry without an id has no levels", package);
        return;
    }
    const std::string id = package["id"];
    if (m_packages.contains(id)) {
        m_ctx.logger.debug(kChannel, "LEVEL ALREADY INITIALIZED", id);
        return;
    }
    if (!configuration.is_object()) {
        m_ctx.logger.warning(kChannel,
                             "The level configuration of " + id + " is no object; it has no levels");
        return;
    }
    Package& entry = m_packages[id];
    entry.configuration = std::move(configuration);
    entry.entry = package;
    setUpLevels(entry, id);
    // Has to come before loadState, which makes the score keys from whatever difficulties the
    // configuration holds by then.
    if (m_ctx.appSettings.get("type") == "jigsaw") takeDifficultiesFromPuzzle(entry);
    m_ctx.logger.debug(kChannel, "LOAD STATE FOR", entry.configuration);
    loadState(entry, id);
}

// Leaves a state with nothing but `levels`; loadState completes it. A missing or unusable list
// ends as an empty one, so the package is still registered.
void Levels::setUpLevels(Package& package, const std::string& id) {
    json levels = json::array();
    auto configured = package.configuration.find("levels");
    if (configured != package.configuration.end()) {
        if (configured->is_array()) {
            levels = std::move(*configured);
        } else {
            m_ctx.logger.warning(kChannel, "The levels of " + id + " are no list; the package has none");
        }
        package.configuration.erase("levels");
    }
    const LevelFolder where = levelFolder(package.entry, id);
    json kept = json::array();
    for (json& record : levels) {
        if (!record.is_object()) {
            m_ctx.logger.warning(kChannel, "A level of " + id + " is no record and is left out", record);
            continue;
        }
        // Counts the records kept so far, not the place in the configured list, which leaves no
        // gaps: if the second of three entries is no object, the other two get ids 1 and 2. This
        // keeps id and list position equal, as levelAt looks up by position and getLevel by id.
        const int i = static_cast<int>(kept.size()) + 1;
        m_ctx.logger.debug(kChannel, "SETTING UP LEVEL ", i, "for", id);
        if (where.base) {
            record["path"] = baseText(*where.base);
            record["stringPath"] = baseText(*where.base);
        }
        // The folder is prefixed even without a base. For a bundled package "cats", image "a.jpg"
        // becomes "assets/packages/cats/levels/a.jpg".
        if (record.contains("image") && record["image"].is_string())
            record["imagePath"] = where.folder + record["image"].get<std::string>();
        if (record.contains("thumbnail") && record["thumbnail"].is_string())
            record["thumbnailPath"] = where.folder + record["thumbnail"].get<std::string>();
        // Replaces an id the configuration may have given.
        record["id"] = i;
        kept.push_back(std::move(record));
    }
    // The state holds the records; the configuration keeps the rest (the difficulties).
    package.state = {{"levels", std::move(kept)}};
}

// Without a puzzle function, or when its answer is no list, the configured difficulties stay. A
// list replaces them completely, even an empty one.
void Levels::takeDifficultiesFromPuzzle(Package& package) const {
    if (!m_ctx.puzzleDifficulties) return;
    const json published = m_ctx.puzzleDifficulties();
    if (!published.is_array()) return;
    json difficulties = json::array();
    for (const json& record : published) {
        if (!record.is_object()) continue;
        json difficulty = record;
        const int i = static_cast<int>(difficulties.size()) + 1;
        // Numbered over the accepted records, so `id` equals the position that
        // setCurrentDifficulty stores and getCurrentDifficultyValue finds the same entry by id.
        difficulty["id"] = i;
        m_ctx.logger.dump(kChannel, "Adding difficulty [" + std::to_string(i) +
                                        "]: " + textOf(record.value("name", json())));
        difficulties.push_back(std::move(difficulty));
    }
    package.configuration["difficulty"] = std::move(difficulties);
}

// Start values go in first and saved ones over them, so a missing file or a skipped key leaves a
// complete state.
void Levels::loadState(Package& package, const std::string& id) {
    // Taken out first, because package.state is assigned anew below.
    json levels = std::move(package.state["levels"]);
    const json difficulties = package.configuration.value("difficulty", json::array());
    for (json& record : levels) {
        json score = json::object();
        if (difficulties.is_array()) {
            for (const json& difficulty : difficulties) {
                // Difficulties of 16 and 36 pieces give each level {"16": 0, "36": 0}. Entries
                // without a numeric piece count get no key, and two with the same count share one.
                if (difficulty.is_object() && difficulty.contains("pieces") &&
                    difficulty["pieces"].is_number())
                    score[scoreKey(difficulty["pieces"].get<double>())] = 0;
            }
        }
        record["score"] = std::move(score);
    }
    package.state = {{"currentLevel", 1},
                     {"currentDifficulty", 1},
                     {"currentSettings", "only_overlay"},
                     {"levels", std::move(levels)}};

    const std::optional<json> saved =
        engine::readJson(m_ctx.storage, kStateFile, engine::BaseDir::ApplicationSupport);
    if (!saved || !saved->is_object() || !saved->contains(id)) return;
    m_ctx.logger.debug(kChannel, "loadedLevelState", (*saved)[id]);
    restoreSaved(package, (*saved)[id], id);
}

// Merges by top-level key only: a saved `levels` list takes the place of the one built from the
// configuration as a whole, with its scores, ids and image paths. Values that fail a check are
// erased from `saved` first, so that the final copy cannot overwrite the start value.
void Levels::restoreSaved(Package& package, json saved, const std::string& id) {
    if (!saved.is_object()) {
        m_ctx.logger.warning(kChannel, "The saved level state of " + id + " is no object and is not used");
        return;
    }
    if (auto levels = saved.find("levels"); levels != saved.end()) {
        // One entry that is no object rejects the whole list, since the getters call value() and
        // contains() on the records and value() throws on anything but an object. An empty list
        // passes.
        const bool records = levels->is_array() && std::all_of(levels->begin(), levels->end(),
                                                               [](const json& r) { return r.is_object(); });
        if (!records) {
            m_ctx.logger.warning(kChannel,
                                 "The saved levels of " + id + " are no list of records and are not used");
            saved.erase(levels);
        } else {
            int position = 0;
            for (json& record : *levels) {
                ++position;
                // persist removed `path`, so it is derived again from `stringPath`; a missing or
                // unknown text gives the resource folder.
                const json text = record.value("stringPath", json());
                record["path"] = text == kDocumentsText ? kDocumentsText
                                 : text == kSupportText ? kSupportText
                                                        : kResourceText;
                // getNextLevel and getPreviousLevel read `id` from the records without a check, so
                // each must have a whole number. A whole number already there is kept, even if it
                // differs from the position.
                if (!record.contains("id") || !isWholeNumber(record["id"])) record["id"] = position;
            }
        }
    }
    // Both are later read with get<int>(), which throws on a text or null. `currentSettings` needs
    // no check because it is handed out as plain JSON.
    for (const char* key : {"currentLevel", "currentDifficulty"}) {
        auto value = saved.find(key);
        if (value != saved.end() && !isWholeNumber(*value)) {
            m_ctx.logger.warning(
                kChannel,
                std::string("The saved ") + key + " of " + id + " is no whole number and is not used",
                *value);
            saved.erase(value);
        }
    }
    // Saved keys the class does not know are taken over too, and persist writes them back.
    for (auto& [key, value] : saved.items()) package.state[key] = std::move(value);
}

bool Levels::persist() {
    m_ctx.logger.debug(kChannel, "PERSIST");
    // Packages this run did not open keep what the file holds for them.
    json out = json::object();
    // Reads the file again at each call and uses it as the base; a missing file or one that holds
    // no object means starting from an empty object.
    if (auto saved = engine::readJson(m_ctx.storage, kStateFile, engine::BaseDir::ApplicationSupport);
        saved && saved->is_object())
        out = std::move(*saved);
    // The state in memory replaces the file's entry for the same id completely; nothing inside it
    // is merged.
    for (const auto& [id, package] : m_packages) {
        json state = package.state;
        stripPaths(state);
        out[id] = std::move(state);
    }
    return engine::writeJson(m_ctx.storage, kStateFile, out, engine::BaseDir::ApplicationSupport);
}

// The pointer leads into a std::map node, so it stays valid when later init calls add packages.
const Levels::Package* Levels::find(const std::string& packageId) const {
    auto it = m_packages.find(packageId);
    if (it == m_packages.end()) {
        m_ctx.logger.warning(kChannel, "No levels for a package that was not initialized: " + packageId);
        return nullptr;
    }
    return &it->second;
}

// Shares the const lookup and its warning. Casting const away is allowed because this overload is
// only reached on a non-const Levels.
Levels::Package* Levels::find(const std::string& packageId) {
    return const_cast<Package*>(std::as_const(*this).find(packageId));
}

// Returns a copy; changing it does not reach the state. Scores are changed through
// setScoreForLevelAndDifficulty.
std::optional<json> Levels::getLevels(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    return package->state["levels"];
}

// Compares the `id` field, unlike levelAt, which counts positions. The two agree for lists
// numbered by setUpLevels, but a restored list keeps its saved ids.
std::optional<json> Levels::getLevel(int levelId, const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    for (const json& record : package->state["levels"])
        if (record.value("id", json()) == levelId) return record;
    return std::nullopt;
}

// A record given directly is used as it is and the package is not looked up.
std::optional<std::string> Levels::getLevelImage(const json& levelIdOrRecord,
                                                 const std::string& packageId) const {
    std::optional<json> record;
    if (levelIdOrRecord.is_object()) {
        record = levelIdOrRecord;
    } else if (isWholeNumber(levelIdOrRecord)) {
        // An argument that is neither record nor whole number gives nothing either way; the lookup
        // in the next branch is there so that an unknown package is still logged.
        record = getLevel(levelIdOrRecord.get<int>(), packageId);
    } else if (!find(packageId)) {
        return std::nullopt;
    }
    if (!record || !record->contains("imagePath") || !(*record)["imagePath"].is_string()) return std::nullopt;
    return (*record)["imagePath"].get<std::string>();
}

std::optional<std::string> Levels::getRandomLevelImage(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    const json& levels = package->state["levels"];
    // Must come before the draw: with no levels the upper bound would be -1. With three levels the
    // bounds are 0 and 2.
    if (levels.empty()) return std::nullopt;
    const json& record =
        levels[static_cast<size_t>(m_ctx.rng.range(0, static_cast<int64_t>(levels.size()) - 1))];
    return getLevelImage(record, packageId);
}

// Builds the location from the id alone and does not look whether the file exists. The background
// lies in the package folder, one step above the level pictures.
std::optional<FileLocation> Levels::getBackgroundImageForPackage(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    if (isSet(package->entry, "bundled"))
        return FileLocation{"assets/packages/" + packageId + "/background.jpg", engine::BaseDir::Resource};
    if (isSet(package->entry, "downloaded"))
        return FileLocation{packageId + "/background.jpg", engine::BaseDir::Documents};
    return std::nullopt;
}

std::optional<int> Levels::getCurrentLevel(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    return package->state["currentLevel"].get<int>();
}

// Stores the id without comparing it to the list. If no level has it, the next step forward leads
// to the first level and a step back to the last.
void Levels::setCurrentLevel(int levelId, const std::string& packageId) {
    if (Package* package = find(packageId)) package->state["currentLevel"] = levelId;
}

std::optional<int> Levels::getNextLevel(std::optional<int> levelId, const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    const json& levels = package->state["levels"];
    if (levels.empty()) return std::nullopt;
    // value_or evaluates its argument even when levelId is given, so `currentLevel` must be
    // readable in either case.
    const int from = levelId.value_or(package->state["currentLevel"].get<int>());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]["id"] != from) continue;
        if (i + 1 < levels.size()) return levels[i + 1]["id"].get<int>();
        // Leaves the loop for the wrap below. With ids 1, 2, 3 the step from 2 gives 3, while 3
        // and an unknown 9 both give 1.
        break;
    }
    return levels.front()["id"].get<int>();
}

// Mirrors getNextLevel: with ids 1, 2, 3 the step from 2 gives 1, while 1 and an unknown 9 both
// give 3.
std::optional<int> Levels::getPreviousLevel(std::optional<int> levelId, const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    const json& levels = package->state["levels"];
    if (levels.empty()) return std::nullopt;
    const int from = levelId.value_or(package->state["currentLevel"].get<int>());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]["id"] != from) continue;
        if (i > 0) return levels[i - 1]["id"].get<int>();
        break;
    }
    return levels.back()["id"].get<int>();
}

// With an empty list or an unknown package there is no next level, and the current one stays.
void Levels::incrementCurrentLevel(const std::string& packageId) {
    if (auto next = getNextLevel(std::nullopt, packageId)) setCurrentLevel(*next, packageId);
}

void Levels::decrementCurrentLevel(const std::string& packageId) {
    if (auto previous = getPreviousLevel(std::nullopt, packageId)) setCurrentLevel(*previous, packageId);
}

std::optional<json> Levels::getScoreForLevel(int levelId, std::optional<double> pieces,
                                             const std::string& packageId) const {
    m_ctx.logger.debug(kChannel, "getScoreForLevel");
    m_ctx.logger.dump(kChannel, levelId);
    m_ctx.logger.debug(kChannel, "difficulty " + (pieces ? scoreKey(*pieces) : std::string("nil")));
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    const json* record = levelAt(package->state, levelId);
    // A level outside the list answers 0 here, also when a piece count is given; null is kept for
    // a level that has scores but none under that key.
    if (!record || !record->contains("score") || !(*record)["score"].is_object()) return json(0);
    const json& score = (*record)["score"];
    if (pieces) return score.value(scoreKey(*pieces), json());
    int won = 0;
    // Counts exact ones: scores of 1, 0 and 1 give 2, and a score of 3 adds nothing.
    for (const json& value : score) won += value == 1;
    return json(won);
}

// Adds the key if the level has no score for that piece count yet, and replaces it otherwise. A
// level outside the list or without a score object is left alone, without a log line.
void Levels::setScoreForLevelAndDifficulty(int levelId, double pieces, json score,
                                           const std::string& packageId) {
    Package* package = find(packageId);
    if (!package) return;
    json* record = levelAt(package->state, levelId);
    if (!record || !record->contains("score") || !(*record)["score"].is_object()) return;
    (*record)["score"][scoreKey(pieces)] = std::move(score);
}

// Hands out the configured value whatever its kind; the lookups below check for a list themselves.
std::optional<json> Levels::getDifficulties(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package || !package->configuration.contains("difficulty")) return std::nullopt;
    return package->configuration["difficulty"];
}

std::optional<int> Levels::getCurrentDifficultyId(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    return package->state["currentDifficulty"].get<int>();
}

void Levels::setCurrentDifficultyId(int difficultyId, const std::string& packageId) {
    if (Package* package = find(packageId)) package->state["currentDifficulty"] = difficultyId;
}

void Levels::setCurrentDifficulty(double pieces, const std::string& packageId) {
    Package* package = find(packageId);
    if (!package) return;
    const json difficulties = package->configuration.value("difficulty", json());
    if (!difficulties.is_array()) return;
    for (size_t i = 0; i < difficulties.size(); ++i) {
        // JSON compares numbers by value, so a stored 36 equals 36.0. With piece counts 16, 36 and
        // 64, asking for 36 stores 2.
        if (difficulties[i].is_object() && difficulties[i].value("pieces", json()) == pieces) {
            package->state["currentDifficulty"] = static_cast<int>(i) + 1;
            return;
        }
    }
}

// Matches on the `id` field, not on the position. A matching difficulty without `pieces` gives
// JSON null, whereas no match gives nothing.
std::optional<json> Levels::getCurrentDifficultyValue(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    const json difficulties = package->configuration.value("difficulty", json());
    if (!difficulties.is_array()) return std::nullopt;
    for (const json& difficulty : difficulties) {
        if (difficulty.is_object() && difficulty.value("id", json()) == package->state["currentDifficulty"])
            return difficulty.value("pieces", json());
    }
    return std::nullopt;
}

std::optional<json> Levels::getSettings(const std::string& packageId) const {
    const Package* package = find(packageId);
    if (!package) return std::nullopt;
    return package->state.value("currentSettings", json());
}

// Takes any JSON value, since nothing here reads inside it; the start value is the text set in
// loadState.
void Levels::setSettings(json settings, const std::string& packageId) {
    if (Package* package = find(packageId)) package->state["currentSettings"] = std::move(settings);
}

// Finds the level by id through getLevel. A record without a reward still gives a LevelReward,
// with null in the missing fields; nothing means an unknown package or a current id not in the
// list.
std::optional<LevelReward> Levels::getRewardForCurrentLevel(const std::string& packageId) const {
    const std::optional<int> current = getCurrentLevel(packageId);
    if (!current) return std::nullopt;
    const std::optional<json> record = getLevel(*current, packageId);
    if (!record) return std::nullopt;
    return LevelReward{record->value("reward", json()), record->value("rewardType", json())};
}

}  // namespace tmpl
