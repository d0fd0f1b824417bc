/*
 * Chooses an app to promote from a downloaded file and stores the choice for a later run. Control
 * passes through a chain of callbacks: start() leads to networkListenerRequest(), choose(), then
 * promoteSingle() or rotate(), and both end in downloadImage() and keepIfPicture(). A step that
 * fails logs and ends the chain, and the record on disk is written last, so it never names a
 * picture that has not been put in place. m_record and m_form are set in start() alone and stay
 * fixed while the chain runs.
 */
#include "telemetry/remote_promotion.hpp"

#include <filesystem>
#include <system_error>

#include "engine/net/url.hpp"
#include "engine/storage/json_file.hpp"

namespace telemetry {

namespace {

// A missing key, a value of another type and a table that is no object all read as empty text, so
// callers need no checks of their own.
std::string text(const nlohmann::json& table, const char* key) {
    if (!table.is_object()) return {};
    const auto it = table.find(key);
    return it != table.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a copy, and null for whatever is missing, so calls can be nested: field(field(file,
// "links"), store) gives null when "links" is absent.
nlohmann::json field(const nlohmann::json& table, const char* key) {
    if (!table.is_object()) return nullptr;
    const auto it = table.find(key);
    return it == table.end() ? nlohmann::json() : *it;
}

// As the promotion file means it: anything but nothing and false is set.
bool truthy(const nlohmann::json& v) {
    // The number 0 and an empty text count as set, since neither equals the boolean false.
    return !v.is_null() && v != false;
}

// Only a 2xx brings the file: any other status leaves the download's target as it was, and an
// older file there is not this run's answer.
bool delivered(const engine::HttpResponse& r) {
    return !r.isError && r.status >= 200 && r.status < 300;
}

std::string describe(const engine::HttpResponse& r) {
    return r.isError ? r.errorMessage : "status " + std::to_string(r.status);
}

}  // namespace

RemotePromotion::RemotePromotion(engine::HttpClient& http, const engine::Storage& storage,
                                 const engine::Clock& clock, foundation::Logger& logger,
                                 RemotePromotionDef def, engine::TaskQueue& completions,
                                 engine::ImageDecodeCheck decode)
    : m_http(http),
      m_storage(storage),
      m_clock(clock),
      m_logger(logger),
      m_def(std::move(def)),
      m_checker(completions, std::move(decode)) {}

std::string RemotePromotion::storeKey(std::string_view storeTarget) {
    if (storeTarget == "apple" || storeTarget == "amazon") return std::string(storeTarget);
    return "google";
}

void RemotePromotion::start() {
    if (m_started) return;
    // Set before anything can return, so a run without a host or with a failed download is not
    // tried again by a second call.
    m_started = true;
    // Read before the host is checked: getPromotionData() can show the saved promotion even when
    // nothing will be fetched.
    if (auto saved = engine::readJson(m_storage, kRecordFile, engine::BaseDir::Documents)) {
        if (saved->is_object() &&
            (field(*saved, "type") == "single" || field(*saved, "type") == "multiple")) {
            m_form = Form::Current;
            m_record = std::move(*saved);
        } else if (saved->is_object() && saved->contains("appLink")) {
            // The older form is told by its appLink key and has no usable type, so choose()
            // compares nothing with it and getPromotionData() reads it under its own rules.
            m_form = Form::Older;
            m_record = std::move(*saved);
        } else {
            m_logger.warning(kChannel, "the promotion record is of no known form: treated as none");
        }
    }
    if (m_def.hostFolder.empty()) {
        m_logger.warning(kChannel, "no file host for the promotion: nothing is fetched");
        return;
    }
    // The host's file has the same name as the local record, so it lands under another name;
    // otherwise the download would overwrite the record it is to be compared with.
    const auto target = m_storage.pathFor(kDownloadFile, engine::BaseDir::Documents);
    m_http.download({.url = hostUrl("promotion.json")}, target, m_lifetime.token(),
                    [this](const engine::HttpResponse& r) { networkListenerRequest(r); });
}

void RemotePromotion::networkListenerRequest(const engine::HttpResponse& response) {
    if (!delivered(response)) {
        m_logger.warning(kChannel, "the promotion file did not come (", describe(response), ")");
        return;
    }
    const auto file = engine::readJson(m_storage, kDownloadFile, engine::BaseDir::Documents);
    if (!file) return;  // the storage has said why
    // The temporary key lives until the end of this statement, which is long enough for the
    // lookup.
    const auto entry = field(field(*file, "links"), storeKey(m_def.storeTarget).c_str());
    if (!entry.is_object()) {
        m_logger.warning(kChannel, "the promotion file has no entry for the store ",
                         storeKey(m_def.storeTarget), ": ignored");
        return;
    }
    choose(entry);
}

bool RemotePromotion::isOwnPackage(const nlohmann::json& app) const {
    return text(app, "packageName") == m_def.packageName;
}

void RemotePromotion::choose(const nlohmann::json& entry) {
    const auto apps = field(entry, "promoteApps");
    // Taken before the type is looked at, because a single promotion can also end in rotate(),
    // which relies on this count matching the list of the same entry.
    m_maxApps = apps.is_array() ? static_cast<int>(apps.size()) : 0;
    const auto type = field(entry, "promotionType");
    if (type == "multiple") {
        rotate(entry);
        return;
    }
    if (type != "single") {
        m_logger.warning(kChannel, "unknown promotion type ", type, ": ignored");
        return;
    }
    const auto app = field(entry, "singlePromoteApp");
    const auto newId = field(app, "id");
    if (!app.is_object() || !newId.is_number()) {
        m_logger.warning(kChannel, "the single promotion has no app with a numeric id: ignored");
        return;
    }
    // When the single app is this very app, the rotation list serves as the fallback.
    const bool ownIsSingle = isOwnPackage(app);
    // Without a record of the current form there is no id to compare, so the file's choice is
    // taken at once.
    if (m_form != Form::Current) {
        if (ownIsSingle)
            rotate(entry);
        else
            promoteSingle(entry, app, newId);
        return;
    }
    // With a kept single id of 4, a file id of 5 is newer and replaces it; a file id of 5 against
    // a kept 5 changes nothing. A kept rotation gives way to a single app at once, even before its
    // expiry.
    const auto kept = field(m_record, "type");
    const auto keptId = field(m_record, "id");
    // A record without an id counts as the oldest single promotion.
    const bool newer = kept == "single" && (!keptId.is_number() || keptId < newId);
    if ((newer || kept == "multiple") && !ownIsSingle)
        promoteSingle(entry, app, newId);
    else if (ownIsSingle)
        rotate(entry);
    // Otherwise the single app is already the one promoted.
}

// The record carries no expiry: a single promotion stays until choose() finds a reason to replace
// it. downloadImage() adds the image key.
void RemotePromotion::promoteSingle(const nlohmann::json& entry, const nlohmann::json& app,
                                    const nlohmann::json& id) {
    downloadImage({{"type", "single"},
                   {"id", id},
                   {"link", linkFor(entry, app)},
                   {"packageName", text(app, "packageName")},
                   {"textMessage", text(app, "text")}});
}

// Picks one app by its place in the list, counted from 1. A record that is already a rotation
// moves on from its kept place; any other starts at place 1.
void RemotePromotion::rotate(const nlohmann::json& entry) {
    const auto apps = field(entry, "promoteApps");
    const int n = m_maxApps;
    if (n == 0) {
        m_logger.warning(kChannel, "the promotion file lists no apps to rotate: ignored");
        return;
    }
    int index = 1;
    bool test = false;
    if (m_form == Form::Current && field(m_record, "type") == "multiple") {
        // A turn lasts through the expiry second itself, and a record without a numeric expiry
        // counts as over.
        const auto expiry = field(m_record, "expiry");
        if (expiry.is_number() && expiry.get<double>() >= static_cast<double>(m_clock.wallSeconds()))
            return;  // this app's turn is not over yet
        const auto kept = field(m_record, "id");
        // Compared as a double before the cast, so an id too large for an int cannot overflow. In
        // a list of 3, a kept 2 gives 3, while a kept 3 gives 4, which is out of range and wraps
        // to 1.
        const double next = kept.is_number() ? kept.get<double>() + 1 : 1;
        index = next >= 1 && next <= n ? static_cast<int>(next) : 1;
        test = true;
    }
    // Turns a place from 1 to n into an array index. The const access does no range check, so
    // index must stay within 1 to n.
    auto at = [&](int i) -> const nlohmann::json& { return apps[static_cast<size_t>(i - 1)]; };
    if (test) {
        // Each candidate once, from the next on: the app itself and inactive apps are passed over.
        for (int tried = 1; isOwnPackage(at(index)) || !truthy(field(at(index), "active")); ++tried) {
            if (tried >= n) {
                m_logger.log(kChannel, "no other active app to rotate to: the promotion stays");
                return;
            }
            // Wraps from the end to the start: with n = 3 and a start at 3, the places tried are
            // 3, 1 and 2, and the third miss ends the search.
            index = index % n + 1;
        }
    }
    const auto& app = at(index);
    // The loop above has already passed over entries that are no table, as they have no "active",
    // so this matters when the loop did not run.
    if (!app.is_object()) {
        m_logger.warning(kChannel, "app ", index, " of the rotation is no table: ignored");
        return;
    }
    // The id is the place in the list, not an id of the app, and the next turn counts on from it.
    // If the picture fails, the old record stays, so a later run starts again from the same place.
    downloadImage({{"type", "multiple"},
                   {"id", index},
                   {"link", linkFor(entry, app)},
                   {"packageName", text(app, "packageName")},
                   {"textMessage", text(app, "text")},
                   {"expiry", m_clock.wallSeconds() + kRotationSeconds}});
}

// The Apple entry gives each app a full link of its own; the other stores share one base link,
// completed by the package name.
std::string RemotePromotion::linkFor(const nlohmann::json& entry, const nlohmann::json& app) const {
    if (storeKey(m_def.storeTarget) == "apple") return text(app, "link");
    return text(entry, "baseLink") + text(app, "packageName");
}

// Needs a host folder that is not empty, as back() on an empty text is undefined; start() returns
// before any call with an empty one.
std::string RemotePromotion::hostUrl(std::string_view name) const {
    std::string url = m_def.hostFolder;
    if (url.back() != '/') url += '/';
    return url.append(name);
}

void RemotePromotion::downloadImage(nlohmann::json record) {
    // Both callers fill packageName through text(), so it is a string here, though perhaps an
    // empty one.
    const std::string package = record["packageName"].get<std::string>();
    if (package.empty()) {
        m_logger.warning(kChannel, "the promoted app has no package name: no picture to fetch");
        return;
    }
    // The picture the current record shows is never overwritten.
    const char* slot = text(m_record, "image") == kSlot1 ? kSlot2 : kSlot1;
    // Without a record, or with one that names some other file, the first slot is taken; the two
    // slots then alternate from record to record.
    record["image"] = slot;
    // The name comes from the host: escaped, it stays one file name under the host folder.
    const std::string url = hostUrl(engine::urlEscape(package) + ".png");
    const auto target = m_storage.pathFor(slot, engine::BaseDir::Documents);
    // Staged beside the slot, so that the slot is replaced only by a picture.
    auto staged = target;
    // For promo1.png this gives .promo1.png.download in the same folder, so the later rename stays
    // within one directory.
    staged.replace_filename("." + target.filename().string() + ".download");
    // The callback runs after this method has returned, so it holds its own copies of the paths
    // and the record; it is mutable so that the record can be moved on.
    m_http.download(
        {.url = url}, staged, m_lifetime.token(),
        [this, staged, target, record = std::move(record)](const engine::HttpResponse& r) mutable {
            if (!delivered(r)) {
                m_logger.warning(kChannel, "Error downloading image (", describe(r), ")");
                return;
            }
            keepIfPicture(staged, target, std::move(record));
        });
}

void RemotePromotion::keepIfPicture(const std::filesystem::path& staged, const std::filesystem::path& target,
                                    nlohmann::json record) {
    // The rename comes before the record is written. Should the write fail, the old record still
    // names the other slot, whose picture was not touched.
    m_checker.check(staged, engine::kIconPicture, m_lifetime.token(),
                    [this, staged, target, record = std::move(record)](bool ok, const std::string& why) {
                        // The error codes keep the file calls from throwing inside the callback.
                        // An unset code reads as false, so moved is true only after a failed
                        // rename.
                        std::error_code moved, ignored;
                        if (ok) std::filesystem::rename(staged, target, moved);
                        if (!ok || moved) {
                            std::filesystem::remove(staged, ignored);
                            const std::string reason =
                                ok ? "it cannot be put in place: " + moved.message() : why;
                            m_logger.warning(kChannel, "Error downloading image (" + reason + ")");
                            return;
                        }
                        (void)engine::writeJson(m_storage, kRecordFile, record, engine::BaseDir::Documents);
                    });
}

PromotionData RemotePromotion::getPromotionData() const {
    if (m_form == Form::Current)
        return {.link = text(m_record, "link"),
                .image = text(m_record, "image"),
                .textMessage = text(m_record, "textMessage"),
                .isValid = true};
    // An older record is shown only if it has a message and does not promote this app itself; its
    // link stands under another key.
    if (m_form == Form::Older) {
        const auto message = field(m_record, "textMessage");
        return {.link = text(m_record, "appLink"),
                .image = text(m_record, "image"),
                .textMessage = text(m_record, "textMessage"),
                .isValid = !isOwnPackage(m_record) && message.is_string()};
    }
    return {};
}

}  // namespace telemetry
