// Keeps the house-ad images in the application-support directory in step with the catalogue:
// creatives/<size>/ for each creative size, creatives/1x1/ holding one image per app and
// creatives/graphics/ the shared graphics. Files the catalogue no longer names are deleted,
// missing ones are downloaded beside them; nothing waits for the downloads.
//
// The sync owns only those folders: it deletes nothing anywhere else, and a folder that is a
// link or a file instead of a folder of its own is left alone (with one line), since clearing
// it would clear whatever it leads to. Every name it writes or deletes is a plain file name
// (the catalogue reader refuses the rest). Downloads go through the HTTP client with the
// owner's lifetime token: an owner that has gone hears of none. A failed download is one
// warning; the old file, if any, stays, and the next start tries again.
#pragma once

#include <functional>
#include <string>

#include "ads/house_catalogue.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/net/http_client.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/file_helper.hpp"

namespace ads {

// A creative is a small picture; anything near this is not one.
inline constexpr std::size_t kMaxHouseImageBytes = std::size_t{4} << 20;

class HouseImageSync {
  public:
    // Storage, client and logger must outlive the sync; print takes FileHelper's console lines.
    HouseImageSync(const engine::Storage& storage, engine::HttpClient& http, foundation::Logger& logger,
                   engine::LifetimeToken owner, foundation::FileHelper::Print print = {});

    // creatives/<size>/ for every size of the catalogue, and creatives/graphics/.
    void setupTargetDirs(const HouseCatalogue& catalogue);
    // creatives/<size>/, made when it is missing; false when the size is refused or it cannot be.
    bool ensureFolder(const std::string& size) const;
    // The image is a readable file in creatives/<size>/.
    bool hasImage(const std::string& size, const std::string& imageName) const;
    // Deletes from creatives/<size>/ every file no app's creative of that size names, then
    // downloads each missing one from creatives_path + its name.
    void loadAllAdUnitIcons(const HouseCatalogue& catalogue, const std::string& size);
    // The same for creatives/graphics/ and the catalogue's graphics, from graphics_path.
    void loadAllGraphics(const HouseCatalogue& catalogue);

  private:
    // The folder (relative to application support) and creatives/ are real folders.
    bool ownedFolder(const std::string& folder) const;
    void download(const std::string& url, const std::string& relative,
                  std::function<void(bool ok, const std::string& why)> done);

    const engine::Storage& m_storage;
    engine::HttpClient& m_http;
    foundation::Logger& m_logger;
    engine::LifetimeToken m_owner;
    foundation::FileHelper m_files;
};

}  // namespace ads
