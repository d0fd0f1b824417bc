// LevelsForPackages: the older level loader. It asks where a package lies (the package handler
// answers, through the locator the game gives) and decodes the level list file in that folder,
// once per package: a decoded list is kept for later calls, a failed read is tried again next
// time. Log channel "levels".
//
// It refers to the storage and the logger, which must outlive it, and owns the lists it
// decoded. A package the locator does not know, a missing file, one that does not decode or
// that holds no object gives nothing; the storage says why in one line where there is a why,
// and it refuses a folder that would lead outside its base.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "template_levels/levels.hpp"

namespace tmpl {

class LevelsForPackages {
  public:
    static constexpr const char* kChannel = "levels";

    // The folder of a package and its base, or nothing for a package it does not know.
    using PackageLocator = std::function<std::optional<FileLocation>(const std::string& packageId)>;

    // levelFile names the level list inside a package's folder.
    LevelsForPackages(const engine::Storage& storage, foundation::Logger& logger, PackageLocator locate,
                      std::string levelFile = "levels.json");

    // The `levels` of the package's level list.
    std::optional<nlohmann::json> getLevels(const std::string& packageId);

  private:
    const engine::Storage& m_storage;
    foundation::Logger& m_logger;
    PackageLocator m_locate;
    std::string m_levelFile;
    std::map<std::string, nlohmann::json> m_lists;
};

}  // namespace tmpl
