// The template's content packages (`PackageHandler`): the list of packages a game may show,
// merged once at load from the list saved on the last run (packages.json in application
// support), the list that ships (assets/packages/bundledPackagesConfig.json) and the list on
// offer for the store platform (assets/packages/remotePackagesConfig.json, by platform key);
// downloads on request, the current package, and where a package's files lie. Log channel
// "PACKAGE MANAGER".
//
// It refers to the engine (for suspend and exit, when it saves the list), the storage, the
// logger and the downloader, which must outlive it, and owns the lists. Completions it hands
// on are dropped once it is gone.
//
// How it fails: a missing or undecodable file counts as an empty list (the storage says why
// where there is a why); an entry that is not an object with a text id cannot be placed and
// is left out with one line; a list that cannot be saved is one error line and stays in
// memory. Nothing here throws.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "template_levels/downloader.hpp"
#include "template_levels/levels.hpp"

namespace tmpl {

class PackageHandler {
  public:
    static constexpr const char* kChannel = "PACKAGE MANAGER";
    static constexpr const char* kSavedFile = "packages.json";
    static constexpr const char* kBundledFile = "assets/packages/bundledPackagesConfig.json";
    static constexpr const char* kRemoteFile = "assets/packages/remotePackagesConfig.json";
    static constexpr const char* kRewardFile = "particlesConfig.json";

    using Print = std::function<void(const std::string& line)>;
    using Progress = std::function<void(double fraction)>;
    // The package's entry; its `downloaded` tells a success from a failure.
    using Completion = std::function<void(const nlohmann::json& entry)>;

    // Builds the lists. platform is the store key of the remote list ("apple", "google",
    // "amazon", ...); print takes the console's progress lines (empty: none).
    PackageHandler(engine::Engine& engine, const engine::Storage& storage, foundation::Logger& logger,
                   Downloader& downloader, std::string platform, Print print = {});
    ~PackageHandler();
    PackageHandler(const PackageHandler&) = delete;
    PackageHandler& operator=(const PackageHandler&) = delete;

    // The working list itself, not a copy: an array of entries, each with the fields of its
    // configuration and thumbnailDirectory, directory and assetsPath.
    nlohmann::json& getPackages();
    // Downloads the package into the documents directory; an id not in the list does nothing.
    // done hears the entry after a success and after a failure alike.
    void download(const std::string& id, Progress progress = {}, Completion done = {});
    void cancelDownload();
    void setCurrentPackage(std::string id);
    // With exactly one package, that one whatever was set; otherwise the one set, if listed.
    std::optional<nlohmann::json> getCurrentPackage();
    // "assets/packages/" + id in the resource tree for a bundled package, id in the documents
    // directory for any other; nothing for an id not in the list. LevelsForPackages takes it
    // as its locator.
    std::optional<FileLocation> getPathToPackage(const std::string& id);
    // The current package's particlesConfig.json, or nothing (no current package, no file, not
    // JSON).
    std::optional<nlohmann::json> getCurrentRewardConfig();
    // Writes the working list to packages.json; false, with one error line, when it cannot.
    bool save();

  private:
    void build();
    // The entries of a list file that can be placed: objects with a text id.
    nlohmann::json usableEntries(const nlohmann::json& list, const char* what);
    // The last working entry with that id, or null.
    nlohmann::json* find(const std::string& id);

    struct Parts {
        engine::Engine& engine;
        const engine::Storage& storage;
        foundation::Logger& logger;
        Downloader& downloader;
    };
    Parts m_ctx;
    std::string m_platform;
    Print m_print;
    nlohmann::json m_merged = nlohmann::json::array();
    nlohmann::json m_packages = nlohmann::json::array();
    std::string m_current;
    engine::Subscription m_systemListener;
    engine::Lifetime m_lifetime;
};

}  // namespace tmpl
