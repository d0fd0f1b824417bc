/*
 * Brings the house-ad image folders in line with a catalogue, one folder per load call. A load
 * call confirms the folder is a real directory, clears out files the catalogue does not name, then
 * requests each named file that is missing or has no acceptable picture header. A download goes to
 * a staging file, then through the picture checker, and reaches its target by a rename.
 * setupTargetDirs belongs before the load calls, since they give up on a folder that does not
 * exist. Requests are remembered only within one call.
 */
#include "ads/house_images.hpp"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "ads/house_record.hpp"
#include "engine/engine.hpp"
#include "engine/storage/storage.hpp"

namespace ads {

namespace {

constexpr const char* kChannel = "ads";
constexpr engine::BaseDir kBase = engine::BaseDir::ApplicationSupport;

std::string folderOf(const std::string& sub) {
    return std::string(kHouseCreativesFolder) + "/" + sub;
}

}  // namespace

HouseImageSync::HouseImageSync(engine::Engine& engine, const engine::Storage& storage,
                               engine::HttpClient& http, foundation::Logger& logger,
                               engine::LifetimeToken owner, foundation::FileHelper::Print print)
    : m_storage(storage),
      m_http(http),
      m_logger(logger),
      m_owner(std::move(owner)),
      m_files(storage, logger, std::move(print)),
      m_checker(engine.completions(), engine.platform().renderer().decodeCheck()) {}

// The results are dropped on purpose: a folder that could not be made is met again by ownedFolder,
// which logs it and stops the load for that folder alone.
void HouseImageSync::setupTargetDirs(const HouseCatalogue& catalogue) {
    for (const auto& size : catalogue.sizes) (void)ensureFolder(size);
    (void)m_files.setupTargetDir(kHouseCreativesFolder, kHouseGraphicsFolder, kBase);
}

bool HouseImageSync::ensureFolder(const std::string& size) const {
    return m_files.setupTargetDir(kHouseCreativesFolder, size, kBase).has_value();
}

// Reads the header only and changes nothing on disk, unlike keptPicture, which deletes a file that
// fails the same test.
bool HouseImageSync::hasImage(const std::string& size, const std::string& imageName) const {
    return m_files.fileExist(folderOf(size), imageName, kBase) &&
           engine::readPictureHeader(m_storage.pathFor(folderOf(size) + "/" + imageName, kBase),
                                     engine::kIconPicture, nullptr);
}

// False covers both a file that was never there and one just removed, so the caller has a single
// case to handle: fetch it. A failed removal is ignored, because the later rename replaces
// whatever still sits at the target.
bool HouseImageSync::keptPicture(const std::string& folder, const std::string& name) {
    if (!m_files.fileExist(folder, name, kBase)) return false;
    const auto path = m_storage.pathFor(folder + "/" + name, kBase);
    std::string why;
    if (engine::readPictureHeader(path, engine::kIconPicture, &why)) return true;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    m_logger.warning(kChannel,
                     folder + "/" + name + " is no picture to keep (" + why + "): removed, fetched again");
    return false;
}

bool HouseImageSync::ownedFolder(const std::string& folder) const {
    // The parent is tested as well as the folder: a link at creatives/ would redirect every folder
    // below it, even if the last part is a real directory.
    for (const std::string& relative : {std::string(kHouseCreativesFolder), folder}) {
        std::error_code ec;
        // symlink_status does not follow links, so a link to a directory is refused here; status
        // would report the directory behind it and let the clearing run there.
        const auto status = std::filesystem::symlink_status(m_storage.pathFor(relative, kBase), ec);
        if (ec || !std::filesystem::is_directory(status)) {
            m_logger.warning(kChannel, relative +
                                           " is not a folder of the house ads' own (a link, a file or "
                                           "missing); its images are left alone");
            return false;
        }
    }
    return true;
}

// Reports through done, which may run before this returns when there is no target path, and
// otherwise once the client or the checker answers.
void HouseImageSync::download(const std::string& url, const std::string& relative,
                              std::function<void(bool ok, const std::string& why)> done) {
    const auto target = m_storage.pathFor(relative, kBase);
    if (target.empty()) {
        done(false, "no place for it in application support");
        return;
    }
    // Staged beside the target, so that what came is checked before it replaces anything; a
    // staging file a run left behind is not in the catalogue, so the next sync deletes it.
    auto staged = target;
    // For example, creatives/1x1/a.png is staged as creatives/1x1/.a.png.download. Sharing the
    // target's folder lets the final step be a plain rename.
    staged.replace_filename("." + target.filename().string() + ".download");
    engine::HttpRequest request;
    request.url = url;
    request.maxBytes = kMaxHouseImageBytes;
    // The callback uses this, so the owner behind the token must not outlive the sync.
    m_http.download(std::move(request), staged, m_owner,
                    [this, staged, target, done = std::move(done)](const engine::HttpResponse& r) {
                        if (r.isError) return done(false, r.errorMessage);
                        // A completed request can still carry an error page, such as a 404, so the
                        // status is tested apart from isError.
                        if (r.status < 200 || r.status > 299)
                            return done(false, "status " + std::to_string(r.status));
                        keepIfPicture(staged, target, done);
                    });
}

// The answer comes later, so the lambda holds its own copies of both paths and of done.
void HouseImageSync::keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                                   const std::function<void(bool ok, const std::string& why)>& done) {
    m_checker.check(staged, engine::kIconPicture, m_owner,
                    [staged, target, done](bool ok, const std::string& why) {
                        // Two error codes, so that clearing the staged file cannot overwrite the
                        // rename's error, which is still needed for the message.
                        std::error_code moved, ignored;
                        // The rename takes the place of an older file at the target; until it
                        // succeeds that file is untouched. After a failed check or a failed rename
                        // only the staged file is deleted.
                        if (ok) std::filesystem::rename(staged, target, moved);
                        if (!ok || moved) std::filesystem::remove(staged, ignored);
                        if (!ok) return done(false, why);
                        if (moved) return done(false, "it cannot be put in place: " + moved.message());
                        done(true, {});
                    });
}

void HouseImageSync::loadAllAdUnitIcons(const HouseCatalogue& catalogue, const std::string& size) {
    const std::string folder = folderOf(size);
    if (!ownedFolder(folder)) return;
    std::vector<std::string> keep;
    for (const auto& [package, app] : catalogue.apps)
        if (auto it = app.creatives.find(size); it != app.creatives.end())
            keep.push_back(it->second.imageName);
    // Clearing comes before the first download: staging files are on no keep list, so clearing
    // afterwards could take away files still being written.
    m_files.removeFilesFromDir(folder, kBase, keep);

    std::set<std::string> asked;  // two apps may share one picture: fetch it once
    bool saidNoPath = false;
    for (const auto& [package, app] : catalogue.apps) {
        const auto it = app.creatives.find(size);
        if (it == app.creatives.end()) continue;
        const std::string& name = it->second.imageName;
        // The asked test comes first, so a name already requested is not looked up on disk again.
        // If two apps name a.png, the first requests it and the second is skipped, and the log
        // line names the first app only.
        if (asked.count(name) || keptPicture(folder, name)) continue;
        // Reached only for an image that has to be fetched, so a complete folder gives no warning
        // even without a path; the flag limits it to one per call.
        if (!catalogue.creativesPath) {
            if (!saidNoPath)
                m_logger.warning(kChannel,
                                 "the house-ad catalogue gives no creatives_path: missing ad unit "
                                 "images are not fetched");
            saidNoPath = true;
            continue;
        }
        asked.insert(name);
        // The address is plain concatenation, so the path must bring its own separator: "img/" and
        // "a.png" give "img/a.png". The callback copies the names because the catalogue may be
        // gone when it runs.
        download(*catalogue.creativesPath + name, folder + "/" + name,
                 [&logger = m_logger, size, name, package = package](bool ok, const std::string& why) {
                     if (ok)
                         logger.log(kChannel, "Successfully downloaded ad unit", size, "(" + name + ")",
                                    "for", package);
                     else
                         logger.warning(kChannel, "Failed to download ad unit", size, "for", package, why);
                 });
    }
}

// Follows the same order as loadAllAdUnitIcons, but takes every graphic, as graphics have no
// sizes. Two graphic names may share one file; it is fetched once and logged under the first name.
void HouseImageSync::loadAllGraphics(const HouseCatalogue& catalogue) {
    const std::string folder = folderOf(kHouseGraphicsFolder);
    if (!ownedFolder(folder)) return;
    std::vector<std::string> keep;
    for (const auto& [name, file] : catalogue.graphics) keep.push_back(file);
    m_files.removeFilesFromDir(folder, kBase, keep);

    std::set<std::string> asked;
    bool saidNoPath = false;
    for (const auto& [name, file] : catalogue.graphics) {
        if (asked.count(file) || keptPicture(folder, file)) continue;
        if (!catalogue.graphicsPath) {
            if (!saidNoPath)
                m_logger.warning(kChannel,
                                 "the house-ad catalogue gives no graphics_path: missing graphics are "
                                 "not fetched");
            saidNoPath = true;
            continue;
        }
        asked.insert(file);
        download(*catalogue.graphicsPath + file, folder + "/" + file,
                 [&logger = m_logger, name = name, file = file](bool ok, const std::string& why) {
                     if (ok)
                         logger.log(kChannel, "Successfully downloaded graphic for", name);
                     else
                         logger.warning(kChannel, "Failed to download graphic " + name + " as " + file, why);
                 });
    }
}

}  // namespace ads
