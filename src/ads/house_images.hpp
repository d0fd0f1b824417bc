// Keeps the house-ad images in the application-support directory in step with the catalogue:
// creatives/<size>/ for each creative size, creatives/1x1/ holding one image per app and
// creatives/graphics/ the shared graphics. Files the catalogue no longer names are deleted,
// missing ones are downloaded beside them; nothing waits for the downloads.
//
// The sync owns only those folders: it deletes nothing anywhere else, and a folder that is a
// link or a file instead of a folder of its own is left alone (with one line), since clearing
// it would clear whatever it leads to. Every name it writes or deletes is a plain file name
// (the catalogue reader refuses the rest). Downloads go through the HTTP client with the
// owner's lifetime token: an owner that has gone hears of none.
//
// Only a picture is kept, and only one fit to be drawn as a tile: a download lands beside its
// target under a staging name and replaces it only once its header is within the icon cap and
// it decodes whole (off the frame thread, engine/display/picture_check.hpp). Anything else (an
// error page served with 200, a truncated file, a huge picture in a small file) is one warning
// and is deleted; the old file, if any, stays, and the next start tries again. A file in the
// folders that is no such picture counts as missing: it is never drawn, and the sync removes it
// and fetches it again.
#pragma once

#include <functional>
#include <string>

#include "ads/house_catalogue.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/display/picture_check.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/net/http_client.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/file_helper.hpp"

namespace ads {

// A creative is a small picture; anything near this is not one.
inline constexpr std::size_t kMaxHouseImageBytes = std::size_t{4} << 20;

class HouseImageSync {
  public:
    // Engine, storage, client and logger must outlive the sync; print takes FileHelper's
    // console lines. The engine's renderer decodes the downloads, its queue answers them.
    HouseImageSync(engine::Engine& engine, const engine::Storage& storage, engine::HttpClient& http,
                   foundation::Logger& logger, engine::LifetimeToken owner,
                   foundation::FileHelper::Print print = {});

    // creatives/<size>/ for every size of the catalogue, and creatives/graphics/.
    void setupTargetDirs(const HouseCatalogue& catalogue);
    // creatives/<size>/, made when it is missing; false when the size is refused or it cannot be.
    bool ensureFolder(const std::string& size) const;
    // The image is a picture in creatives/<size>/ within the icon cap (read from its header).
    bool hasImage(const std::string& size, const std::string& imageName) const;
    // Deletes from creatives/<size>/ every file no app's creative of that size names, then
    // downloads each missing one from creatives_path + its name.
    void loadAllAdUnitIcons(const HouseCatalogue& catalogue, const std::string& size);
    // The same for creatives/graphics/ and the catalogue's graphics, from graphics_path.
    void loadAllGraphics(const HouseCatalogue& catalogue);

  private:
    // The folder (relative to application support) and creatives/ are real folders.
    bool ownedFolder(const std::string& folder) const;
    // Whether folder/name is a picture fit to keep; one that is there but is none is removed.
    bool keptPicture(const std::string& folder, const std::string& name);
    void download(const std::string& url, const std::string& relative,
                  std::function<void(bool ok, const std::string& why)> done);
    // The staged download checked, then moved over relative or deleted.
    void keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                       const std::function<void(bool ok, const std::string& why)>& done);

    const engine::Storage& m_storage;
    engine::HttpClient& m_http;
    foundation::Logger& m_logger;
    engine::LifetimeToken m_owner;
    foundation::FileHelper m_files;
    // Last, so that it goes first: its threads are joined while everything they answer to lives.
    engine::PictureChecker m_checker;
};

}  // namespace ads
