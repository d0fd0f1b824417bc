/*
 * Offers one picture at a time from a downloaded list and remembers which were given. Construction
 * loads the saved state and starts the list's download; its success merges new records into the
 * state and picks the first one not yet given. That record's image and thumbnail are fetched and
 * checked, and once both are there it moves from m_pendingImage to m_imageData, which canShow and
 * rewardDailyFreeLevel work on. Gifts change the state in memory, and persist writes it, at the
 * latest on suspend or exit.
 */
#include "template_levels/daily_free_level.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/engine.hpp"
#include "engine/storage/json_file.hpp"

namespace tmpl {

using foundation::textOf;
using nlohmann::json;

namespace {

std::string lowerCased(std::string text) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A record's id as a number, whether the list wrote 3 or "3".
std::optional<double> numericId(const json& record) {
    // The contains test is needed because operator[] on a const object must not be given a missing
    // key.
    if (!record.is_object() || !record.contains("id")) return std::nullopt;
    const json& id = record["id"];
    if (id.is_number()) return id.get<double>();
    if (!id.is_string()) return std::nullopt;
    const std::string& text = id.get_ref<const std::string&>();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Trailing space is accepted, other trailing text is not: "3 " gives 3, "3a" gives nothing.
    // strtod also reads "inf" and "nan", which the finite test turns away.
    if (*end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string describe(const engine::HttpResponse& response) {
    if (response.isError) return "error: " + response.errorMessage;
    return "status " + std::to_string(response.status);
}

bool succeeded(const engine::HttpResponse& response) {
    // An answer can arrive without isError and still fail here, for example with status 404.
    return !response.isError && response.status >= 200 && response.status < 300;
}

}  // namespace

DailyFreeLevel::DailyFreeLevel(Env env, DailyFreeLevelDef def)
    : m_env(env),
      m_packageName(std::move(def.packageName)),
      m_contentHost(std::move(def.contentHost)),
      m_checker(env.engine.completions(), env.engine.platform().renderer().decodeCheck()) {
    // Leaving here keeps m_state empty, which the later methods test for, and registers no
    // listener. loadConfig and downloadImage use baseUrl() unchecked and rely on a package name
    // being there.
    if (m_packageName.empty()) {
        m_env.logger.warning(kChannel, "Can not initialize DailyFreeLevel. Empty PackageName");
        return;
    }
    // Comes before loadConfig, since the merge after the download does nothing without a state.
    loadState();
    loadConfig();
    // Without a folder m_imagePath stays empty, downloadImage then refuses, and no picture becomes
    // ready.
    if (auto folder = m_env.files.setupTargetDir("DailyFree", "images", engine::BaseDir::ApplicationSupport))
        m_imagePath = *folder;
    m_systemListener = m_env.engine.systemListeners().add([this](const engine::SystemEvent& e) {
        using engine::SystemEventType;
        if (e.type == SystemEventType::ApplicationSuspend || e.type == SystemEventType::ApplicationExit)
            (void)persist();  // a failed write has said so; the state stays in memory
    });
}

DailyFreeLevel::~DailyFreeLevel() {
    // Ids are added for each picture download and not taken out when it ends, so the list can hold
    // finished requests too.
    for (engine::RequestId id : m_requests) m_env.http.cancel(id);
}

std::optional<std::string> DailyFreeLevel::baseUrl() const {
    if (m_packageName.empty()) return std::nullopt;
    // The host is joined without a separator and has to end in "/". Case is kept here; the callers
    // lower it.
    return m_contentHost + "FreeLevel/" + m_packageName + "/";
}

void DailyFreeLevel::loadState() {
    std::optional<json> saved =
        engine::readJson(m_env.storage, kStateFile, engine::BaseDir::ApplicationSupport);
    if (saved && !saved->is_object()) {
        m_env.logger.warning(kChannel, "The saved daily picture state is no object and is not used");
        saved.reset();
    }
    if (saved) {
        // Bad members are dropped one by one, so a spoilt time does not cost the list of given
        // pictures. Without the time, no gift counts as today's; without the list, the merge
        // starts a new one.
        auto last = saved->find("lastRewardedFreebie");
        if (last != saved->end() && !last->is_number()) {
            m_env.logger.warning(kChannel, "The time of the last daily picture is no number and is not used",
                                 *last);
            saved->erase(last);
        }
        auto images = saved->find("images");
        if (images != saved->end() && !images->is_array()) {
            m_env.logger.warning(kChannel, "The saved daily pictures are no list and are not used");
            saved->erase(images);
        }
    }
    m_env.logger.debug(kChannel, "loadState", saved ? *saved : json());
    if (!saved) {
        saved = json{{"images", json::array()}};
        m_env.logger.debug(kChannel, "createDefaultState", *saved);
    }
    m_state = std::move(saved);
}

void DailyFreeLevel::loadConfig() {
    // The stored list serves until the download, which writes to the same file, has answered.
    m_config = engine::readJson(m_env.storage, kConfigFile, engine::BaseDir::ApplicationSupport);
    // The whole address is lowered, package name included; for a picture, downloadImage lowers the
    // base alone and keeps the file name's case.
    const std::string url = lowerCased(*baseUrl() + m_packageName + ".json");
    m_env.logger.debug(kChannel, "loadConfig", url, m_config ? *m_config : json());
    m_env.http.download({.url = url}, m_env.storage.pathFor(kConfigFile, engine::BaseDir::ApplicationSupport),
                        m_lifetime.token(), [this, url](const engine::HttpResponse& response) {
                            onConfigDownloaded(response, url);
                        });
}

void DailyFreeLevel::onConfigDownloaded(const engine::HttpResponse& response, const std::string& url) {
    // Only a 2xx answer replaced the file; anything else leaves the list of the last success.
    if (!succeeded(response)) {
        m_env.logger.warning(kChannel, "Couldn't load remote config from", url, describe(response));
        return;
    }
    // The download went to the file, so the new list is read back from there.
    m_config = engine::readJson(m_env.storage, kConfigFile, engine::BaseDir::ApplicationSupport);
    if (!m_config || !m_config->is_array()) {
        m_env.logger.warning(kChannel, "The remote config from " + url + " is no list of pictures");
        m_config.reset();
        return;
    }
    m_env.logger.debug(kChannel, "Successfully loaded remote config from", url);
    mergeStateFromConfig();
}

// Used when a record enters the state and again when it is about to be offered, so records from a
// saved file pass the same test. The names become part of a local path and of an address, which is
// why they must be plain file names.
bool DailyFreeLevel::admissible(const json& record) const {
    if (!numericId(record)) {
        m_env.logger.warning(kChannel, "A daily picture without a numeric id is left out", record);
        return false;
    }
    for (const char* key : {"image", "thumbnail"}) {
        // A missing key yields null here and fails the text test. value() needs an object, which
        // numericId has already made sure of.
        const json name = record.value(key, json());
        if (!name.is_string() || !foundation::FileHelper::isPlainName(name.get<std::string>())) {
            m_env.logger.warning(
                kChannel, std::string("A daily picture whose ") + key + " is no plain file name is left out",
                record);
            return false;
        }
    }
    return true;
}

// Adds and never removes or updates: with ids 1 and 2 in the state and 2 and 3 in the list, only 3
// is appended, and 2 keeps its mark and its old fields. Appending also keeps the positions that
// getRewardedFreeLevelsAndPath uses as level numbers.
void DailyFreeLevel::mergeStateFromConfig() {
    if (!m_state) return;
    json& images = (*m_state)["images"];
    if (!images.is_array()) images = json::array();
    m_env.logger.debug(kChannel, "mergeStateFromConfig", m_config ? *m_config : json());
    if (m_config && m_config->is_array()) {
        for (const json& record : *m_config) {
            if (!admissible(record)) continue;
            const double id = *numericId(record);
            bool known = false;
            // Ids compare as numbers, so 3 and "3" are the same picture. As images grows during
            // the loop, a repeated id within the list is caught too.
            for (const json& image : images) known = known || numericId(image) == id;
            if (known) continue;
            json added = record;
            // Replaces whatever mark the downloaded record brought.
            added["rewarded"] = false;
            images.push_back(std::move(added));
        }
    }
    prepareFreeLevel();
}

// True means that a record was chosen and its files were asked for, not that it can be shown yet.
// Without a state, after a gift today or with nothing left to give, the answer is false.
bool DailyFreeLevel::prepareFreeLevel() {
    m_env.logger.debug(kChannel, "prepareFreeLevel");
    if (!m_state || hasRewardedFreebieToday()) return false;
    const json& images = (*m_state)["images"];
    if (!images.is_array()) return false;
    for (const json& image : images) {
        // Only a record marked not given is offered; one without the mark never is.
        if (!image.is_object() || image.value("rewarded", json()) != false) continue;
        if (!admissible(image)) continue;
        m_pendingImage = image;
        // Record and flags must be set before the calls below: a file already on disk is reported
        // at once, from inside downloadImage, and a later reset would lose that.
        m_downloadedImage = m_downloadedThumbnail = false;
        downloadImage(image["image"], "image");
        downloadImage(image["thumbnail"], "thumbnail");
        return true;
    }
    return false;
}

void DailyFreeLevel::downloadImage(const std::string& fileName, const std::string& kind) {
    m_env.logger.debug(kChannel, "downloadImage", fileName, kind);
    if (m_imagePath.empty()) {
        m_env.logger.warning(kChannel, "Could not download " + fileName + ": no image folder");
        return;
    }
    const std::string relative = m_imagePath + fileName;
    // A file gets its final name after passing the picture check, so one found under that name is
    // used without another check.
    if (m_env.files.fileExist(m_imagePath, fileName, engine::BaseDir::ApplicationSupport)) {
        m_env.logger.debug(kChannel, "Not downloading", fileName);
        handleImageDownloaded(kind);
        return;
    }
    const std::string url = lowerCased(*baseUrl()) + fileName;
    const auto target = m_env.storage.pathFor(relative, engine::BaseDir::ApplicationSupport);
    // Staged beside the target, so that what came is checked before it counts as there.
    auto staged = target;
    // "cat.png" is staged as ".cat.png.download" in the same folder, so the later rename stays
    // within one file system.
    staged.replace_filename("." + target.filename().string() + ".download");
    m_requests.push_back(m_env.http.download(
        {.url = url, .maxBytes = kMaxPictureBytes}, staged, m_lifetime.token(),
        [this, staged, target, fileName, url, kind](const engine::HttpResponse& response) {
            if (!succeeded(response)) {
                // Nothing is retried here. The flag for this kind stays false, so the record is
                // not ready until a later prepareFreeLevel gets both files.
                m_env.logger.warning(kChannel, "Could not download", fileName, url, describe(response));
                return;
            }
            keepIfPicture(staged, target, fileName, url, kind);
        }));
}

void DailyFreeLevel::keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                                   const std::string& fileName, const std::string& url,
                                   const std::string& kind) {
    const engine::PictureUse& use = kind == "image" ? engine::kFullScreenPicture : engine::kIconPicture;
    m_checker.check(staged, use, m_lifetime.token(),
                    [this, staged, target, fileName, url, kind](bool ok, const std::string& why) {
                        // With error codes, rename and remove report failure instead of throwing
                        // inside the callback. A failed removal is ignored, as the warning below
                        // already tells of the lost picture.
                        std::error_code moved, ignored;
                        if (ok) std::filesystem::rename(staged, target, moved);
                        // Both a refused picture and a failed rename delete the staged file and
                        // leave the flag unset.
                        if (!ok || moved) {
                            std::filesystem::remove(staged, ignored);
                            m_env.logger.warning(kChannel, "Could not download", fileName, url,
                                                 ok ? "it cannot be put in place: " + moved.message() : why);
                            return;
                        }
                        handleImageDownloaded(kind);
                    });
}

void DailyFreeLevel::handleImageDownloaded(const std::string& kind) {
    m_env.logger.debug(kChannel, "handleImageDownloaded", kind);
    (kind == "image" ? m_downloadedImage : m_downloadedThumbnail) = true;
    // The two files may arrive in either order; the second one completes the pair.
    if (m_downloadedImage && m_downloadedThumbnail) markPendingImageReady();
}

void DailyFreeLevel::markPendingImageReady() {
    m_env.logger.debug(kChannel, "markPendingImageReady", m_pendingImage ? *m_pendingImage : json());
    // From here on canShow can answer true, as it looks at m_imageData and not at the pending
    // record.
    m_imageData = m_pendingImage;
}

bool DailyFreeLevel::hasRewardedFreebieToday() const {
    if (!m_state) return false;
    auto last = m_state->find("lastRewardedFreebie");
    if (last == m_state->end() || !last->is_number()) return false;
    // Counts from the moment of the gift, not by calendar date: after 0.9 days the floor is 0 and
    // the gift is still today's, after 1.0 it is 1 and the next may follow. Half a day in the
    // future gives -1, which also counts as today.
    const double elapsed = static_cast<double>(m_env.engine.clock().wallSeconds()) - last->get<double>();
    // Whole days since the gift; a gift in the future counts as today.
    return std::floor(elapsed / kDaySeconds) < 1;
}

bool DailyFreeLevel::canShow() const {
    const bool today = hasRewardedFreebieToday();
    m_env.logger.debug(kChannel, "rewardedToday ", today);
    m_env.logger.debug(kChannel, "image data", m_imageData ? *m_imageData : json());
    // rewardDailyFreeLevel leaves m_imageData set, so right after a gift it is the day test that
    // makes this false.
    return m_imageData.has_value() && !today;
}

void DailyFreeLevel::rewardDailyFreeLevel() {
    m_env.logger.debug(kChannel, "rewardDailyFreeLevel", m_imageData ? *m_imageData : json());
    if (!m_state || !m_imageData) {
        m_env.logger.warning(kChannel, "No daily picture is ready to give");
        return;
    }
    // m_imageData is a copy, so the record in the state has to be found again by its id to be
    // marked. Nothing is written to disk here; that is left to persist.
    const std::optional<double> id = numericId(*m_imageData);
    for (json& image : (*m_state)["images"]) {
        if (numericId(image) != id) continue;
        image["rewarded"] = true;
        break;
    }
    (*m_state)["lastRewardedFreebie"] = m_env.engine.clock().wallSeconds();
}

std::optional<RewardedFreeLevels> DailyFreeLevel::getRewardedFreeLevelsAndPath() const {
    if (!m_state || !m_state->contains("images") || !(*m_state)["images"].is_array()) return std::nullopt;
    RewardedFreeLevels out;
    const json& images = (*m_state)["images"];
    for (size_t i = 0; i < images.size(); ++i) {
        const json& image = images[i];
        // A record without the mark compares as null and is passed over, like one marked false.
        if (!image.is_object() || image.value("rewarded", json()) != true) continue;
        // The paths go into a copy, so the state keeps the bare file names that downloadImage
        // needs.
        json copy = image;
        // The same two folder names as in the constructor's setupTargetDir call; change them
        // together. "cat.png" becomes "DailyFree/images/cat.png".
        const std::string picture = "DailyFree/images/" + textOf(image.value("image", json()));
        copy["image"] = picture;
        copy["imagePath"] = picture;
        copy["thumbnailPath"] = "DailyFree/images/" + textOf(image.value("thumbnail", json()));
        // The key is the place in the whole list, counted from 1, not among the given ones: given,
        // not given, given yields 1 and 3.
        out.levels.emplace(i + 1, std::move(copy));
    }
    m_env.logger.debug(kChannel, "getRewardedFreeLevelsAndPath", out.levels.size());
    return out;
}

bool DailyFreeLevel::persist() const {
    // No state exists when the package name was empty, so false then means nothing to write rather
    // than a failed write.
    if (!m_state) return false;
    m_env.logger.debug(kChannel, "persist", *m_state);
    return engine::writeJson(m_env.storage, kStateFile, *m_state, engine::BaseDir::ApplicationSupport);
}

}  // namespace tmpl
