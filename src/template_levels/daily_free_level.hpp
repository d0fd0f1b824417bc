// DailyFreeLevel: one extra picture a day from the list the content host publishes per app. At
// creation it downloads the list for the app's package name, adds the pictures it has not seen
// to its saved state, and fetches the picture and thumbnail of the first one not given yet; the
// game asks canShow() (at most one picture every 24 hours), gives it with rewardDailyFreeLevel()
// and lists every picture given so far with getRewardedFreeLevelsAndPath(). Log channel
// "DailyFreeLevel"; every step logs its name and its data at DEBUG level.
//
// Files, all in the application-support folder: freeLevelState.json (the state: `images` in the
// order they were added, each with `rewarded`, and `lastRewardedFreebie` in seconds since the
// epoch), freeLevelConfig.json (the list as last downloaded) and DailyFree/images/ (pictures).
// The state is written on application suspend and exit.
//
// The instance owns its downloads: they are cancelled when it goes, and nothing fires into it
// afterwards. The engine, storage, logger, HTTP client and file helper must outlive it.
// How it fails: without a package name it says so once and does nothing. A list download that
// brings no 2xx answer (no network, 404, 500) is logged and nothing is merged or prepared this
// run; a picture that does not arrive leaves canShow() false this run (the files already there
// stay, and the next creation fetches only what is missing). A download lands under a staging
// name beside its target and is kept only when it is a picture fit for its use (the picture
// fills the screen, the thumbnail is a tile: engine/display/picture_check.hpp), checked off the
// frame thread; anything else (an error page served with 200, a small file claiming a huge
// picture) is one line, is deleted, and counts as a picture that did not arrive. File names
// come from the download, so a record whose picture or thumbnail is not a plain file name, or
// whose id is not a number, is left out of the state with one line and never fetched.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/display/picture_check.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/net/http_client.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/file_helper.hpp"

namespace tmpl {

struct DailyFreeLevelDef {
    std::string packageName;
    // The content host's root, ending in "/" (a setting of the game); "FreeLevel/" follows.
    std::string contentHost;
};

// The pictures given so far, by their position in the state's list (from 1), and their folder.
struct RewardedFreeLevels {
    std::map<size_t, nlohmann::json> levels;
    engine::BaseDir base = engine::BaseDir::ApplicationSupport;
};

class DailyFreeLevel {
  public:
    static constexpr const char* kChannel = "DailyFreeLevel";
    static constexpr const char* kStateFile = "freeLevelState.json";
    static constexpr const char* kConfigFile = "freeLevelConfig.json";
    static constexpr int64_t kDaySeconds = 86400;
    // A picture fills the screen: at scale 4 its file can pass the client's default cap.
    static constexpr std::size_t kMaxPictureBytes = std::size_t{16} << 20;

    struct Env {
        engine::Engine& engine;  // its clock gives the time, its system events the saves
        const engine::Storage& storage;
        foundation::Logger& logger;
        engine::HttpClient& http;
        const foundation::FileHelper& files;
    };

    // Loads the state, starts the list download and prepares the image folder.
    DailyFreeLevel(Env env, DailyFreeLevelDef def);
    ~DailyFreeLevel();
    DailyFreeLevel(const DailyFreeLevel&) = delete;
    DailyFreeLevel& operator=(const DailyFreeLevel&) = delete;

    // A picture is ready and none was given in the last 24 hours.
    bool canShow() const;
    // Marks the ready picture given, now.
    void rewardDailyFreeLevel();
    // Copies of the given pictures with their paths under DailyFree/images/.
    std::optional<RewardedFreeLevels> getRewardedFreeLevelsAndPath() const;
    // A picture was given less than 24 hours ago (or, by the clock, in the future).
    bool hasRewardedFreebieToday() const;
    // contentHost + "FreeLevel/" + package name + "/", as given (not lower-cased).
    std::optional<std::string> baseUrl() const;

    // Adds the list's records not in the state yet, then prepares a picture.
    void mergeStateFromConfig();
    // Starts fetching the first picture not given; false when none is (no state, a gift today,
    // every picture given).
    bool prepareFreeLevel();
    // Writes the state; false without one or when the write failed.
    bool persist() const;

    const std::optional<nlohmann::json>& state() const { return m_state; }
    const std::optional<nlohmann::json>& config() const { return m_config; }
    const std::optional<nlohmann::json>& imageData() const { return m_imageData; }

  private:
    void loadState();
    void loadConfig();
    void onConfigDownloaded(const engine::HttpResponse& response, const std::string& url);
    // A list record that may enter the state, with one line when it may not.
    bool admissible(const nlohmann::json& record) const;
    void downloadImage(const std::string& fileName, const std::string& kind);
    // The staged download checked for the kind's use, then moved over target or deleted.
    void keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                       const std::string& fileName, const std::string& url, const std::string& kind);
    void handleImageDownloaded(const std::string& kind);
    void markPendingImageReady();

    Env m_env;
    std::string m_packageName;
    std::string m_contentHost;
    std::optional<nlohmann::json> m_state;
    std::optional<nlohmann::json> m_config;
    std::string m_imagePath;
    std::optional<nlohmann::json> m_pendingImage;
    bool m_downloadedImage = false, m_downloadedThumbnail = false;
    std::optional<nlohmann::json> m_imageData;
    std::vector<engine::RequestId>
        m_requests;  // cancelled when the instance goes (finished ones are ignored)
    engine::Subscription m_systemListener;
    engine::Lifetime m_lifetime;  // owns the downloads and checks: goes before everything above
    // Last, so that it goes first: its thread is joined while everything it answers to lives.
    engine::PictureChecker m_checker;
};

}  // namespace tmpl
