/*
 * Merges the saved, shipped and on-offer package lists into one working list and works from that
 * list afterwards. The constructor calls build(), which fills m_merged and derives m_packages from
 * it; lookups, downloads and save() then use m_packages. A finished download marks its entry
 * there, and the mark reaches packages.json at the next suspend, exit or direct save(), from where
 * the next build() reads it back. The game gets a reference to the same list and may change it, so
 * lookups check its shape again.
 */
#include "template_levels/package_handler.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/storage/json_file.hpp"
#include "foundation/util/extensions.hpp"
#include "template_levels/package_entry.hpp"

namespace tmpl {

using nlohmann::json;

namespace {

// The pointer leads into the entry itself, so it holds only while the entry is neither changed nor
// moved. Null also stands for an id that is not text, such as 7.
const std::string* idOf(const json& entry) {
    if (!entry.is_object()) return nullptr;
    auto it = entry.find("id");
    return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

bool hasId(const json& entry, const std::string& id) {
    const std::string* own = idOf(entry);
    return own && *own == id;
}

// The first entry of list[0, end) with that id.
json* firstWithId(json& list, const std::string& id, std::size_t end) {
    for (std::size_t i = 0; i < end && i < list.size(); ++i)
        if (hasId(list[i], id)) return &list[i];
    return nullptr;
}

// Where an entry's folder lies, as written into packages.json and read by the game.
const char* dirName(engine::BaseDir base) {
    return base == engine::BaseDir::Resource ? "resource" : "documents";
}

std::string assetsFolder(const std::string& id) {
    return "assets/packages/" + id;
}

}  // namespace

PackageHandler::PackageHandler(engine::Engine& engine, const engine::Storage& storage,
                               foundation::Logger& logger, Downloader& downloader, std::string platform,
                               Print print)
    : m_ctx{engine, storage, logger, downloader}, m_platform(std::move(platform)), m_print(std::move(print)) {
    // The list is built before the listener is added, so a suspend finds the merged list to save
    // and not the empty array the member starts with.
    build();
    m_systemListener = engine.systemListeners().add([this](const engine::SystemEvent& e) {
        using engine::SystemEventType;
        if (e.type == SystemEventType::ApplicationSuspend || e.type == SystemEventType::ApplicationExit)
            (void)save();  // a failed save has said so and keeps the list in memory
    });
}

PackageHandler::~PackageHandler() = default;

// Each entry it returns has a text id, which is why build() may dereference idOf() unchecked. Null
// counts as an empty list without a warning, anything else that is not an array gets one, and a
// list with bad entries keeps its good ones in order.
json PackageHandler::usableEntries(const json& list, const char* what) {
    json usable = json::array();
    if (list.is_null()) return usable;
    if (!list.is_array()) {
        m_ctx.logger.warning(kChannel,
                             std::string("the ") + what + " package list is not a list; it counts as empty");
        return usable;
    }
    std::size_t dropped = 0;
    for (const auto& entry : list) {
        if (idOf(entry))
            usable.push_back(entry);
        else
            ++dropped;
    }
    if (dropped)
        m_ctx.logger.warning(kChannel, "left out " + std::to_string(dropped) + " entr" +
                                           (dropped == 1 ? "y" : "ies") + " of the " + what +
                                           " package list that have no text id");
    return usable;
}

void PackageHandler::build() {
    using engine::BaseDir;
    using foundation::extensions::loadTable;
    using foundation::extensions::merge;
    const json saved = loadTable(m_ctx.storage, kSavedFile, BaseDir::ApplicationSupport);
    const json shipped = usableEntries(loadTable(m_ctx.storage, kBundledFile, BaseDir::Resource), "shipped");

    if (!saved.is_array()) {
        if (!saved.is_null())
            m_ctx.logger.warning(kChannel,
                                 std::string(kSavedFile) + " holds no list; the shipped list is used");
        m_merged = shipped;
    } else {
        m_merged = usableEntries(saved, "saved");
        // Shipped entries are matched against the saved ones alone, since the count is taken
        // before any is appended. Saved [a] and shipped [a, b, b] give [a, b, b]: a is merged, and
        // the second b is appended, not merged into the first.
        const std::size_t savedCount = m_merged.size();
        for (const auto& entry : shipped) {
            if (json* same = firstWithId(m_merged, *idOf(entry), savedCount))
                merge(*same, entry);
            else
                m_merged.push_back(entry);
        }
    }

    // The offer counts only for this store, and only when it offers something.
    std::optional<json> remote;
    const json remoteFile = loadTable(m_ctx.storage, kRemoteFile, BaseDir::Resource);
    if (remoteFile.is_object() && remoteFile.contains(m_platform)) {
        json offered = usableEntries(remoteFile[m_platform], "remote");
        if (!offered.empty()) remote = std::move(offered);
    }
    m_ctx.logger.debug(kChannel, "REMOTE PACKAGES", remote.value_or(json()));
    m_ctx.logger.debug(kChannel, "MERGED PACKAGES", m_merged);

    // Nothing of a package that is neither shipped, downloaded nor still on offer can be shown.
    json kept = json::array();
    // A saved entry that was merely on offer last time drops out here once the offer has ended.
    // The id is read before the move, which leaves nulls behind in m_merged until the kept list
    // replaces it.
    for (auto& entry : m_merged) {
        const bool offered = remote && firstWithId(*remote, *idOf(entry), remote->size());
        if (isSet(entry, "bundled") || isSet(entry, "downloaded") || offered)
            kept.push_back(std::move(entry));
    }
    m_merged = std::move(kept);
    if (remote) {
        for (const auto& entry : *remote) {
            // This search also covers entries appended by this loop, so an id offered twice ends
            // up as one entry.
            if (json* same = firstWithId(m_merged, *idOf(entry), m_merged.size()))
                merge(*same, entry);
            else
                m_merged.push_back(entry);
        }
    }

    m_packages = json::array();
    for (const auto& entry : m_merged) {
        json working = json::object();
        merge(working, entry);
        const std::string& id = *idOf(entry);
        const bool bundled = isSet(entry, "bundled");
        // These three fields are worked out anew at each build, so the values that save() wrote
        // with an entry are replaced. For the id "forest" a bundled package gets
        // "assets/packages/forest/" and any other "forest/"; `bundled` decides even when
        // `downloaded` is set too.
        working["thumbnailDirectory"] = dirName(BaseDir::Resource);
        working["directory"] = dirName(bundled ? BaseDir::Resource : BaseDir::Documents);
        working["assetsPath"] = bundled ? assetsFolder(id) + "/" : id + "/";
        m_packages.push_back(std::move(working));
    }
}

json& PackageHandler::getPackages() {
    m_ctx.logger.debug(kChannel, ": GET PACKAGES (CONFIG) ", m_packages);
    return m_packages;
}

json* PackageHandler::find(const std::string& id) {
    m_ctx.logger.debug(kChannel, "FIND PACKAGE", id);
    if (!m_packages.is_array()) return nullptr;  // the game may have replaced the list
    // The search runs from the back, so of two entries with one id the later counts. With three
    // entries i takes 2, 1, 0; the test comes before the decrement, so an empty list ends at once.
    for (std::size_t i = m_packages.size(); i-- > 0;)
        if (hasId(m_packages[i], id)) return &m_packages[i];
    return nullptr;
}

void PackageHandler::download(const std::string& id, Progress progress, Completion done) {
    m_ctx.logger.debug(kChannel, "DOWNLOAD", id);
    json* entry = find(id);
    if (!entry) return;
    // A copy, because the list may change or be replaced before the download ends; done gets this
    // copy when the entry is gone by then.
    const json snapshot = *entry;
    const std::string url =
        snapshot.contains("url") && snapshot["url"].is_string() ? snapshot["url"].get<std::string>() : "";
    auto onProgress = m_lifetime.token().guard([this, progress](double fraction) {
        if (m_print) m_print("CURRENT PROGRESS " + foundation::textOf(fraction * 100) + " %");
        if (progress) progress(fraction);
    });
    // While the entry is still listed, done receives it by reference and not as a copy, so a
    // completion must copy what it wants to keep.
    auto onDone = m_lifetime.token().guard([this, id, snapshot, done](bool ok) {
        // The list may have changed while the bytes came; the mark goes to the entry it holds now.
        json* now = find(id);
        if (ok && now) (*now)["downloaded"] = true;
        if (done) done(now ? *now : snapshot);
    });
    m_ctx.downloader.download(url, engine::BaseDir::Documents, id, std::move(onDone), std::move(onProgress),
                              isSet(snapshot, "compressed"));
}

void PackageHandler::cancelDownload() {
    m_ctx.downloader.cancel();
}

void PackageHandler::setCurrentPackage(std::string id) {
    m_current = std::move(id);
}

std::optional<json> PackageHandler::getCurrentPackage() {
    if (m_packages.is_array() && m_packages.size() == 1) return m_packages[0];
    if (json* entry = find(m_current)) return *entry;
    m_ctx.logger.debug(kChannel, "GET PACKAGE", ": PACKAGE NOT FOUND", m_current);
    return std::nullopt;
}

// It tells where the files belong, not whether they are there: a package that is still only on
// offer gets its documents path as well. Unlike assetsPath, the path has no closing slash.
std::optional<FileLocation> PackageHandler::getPathToPackage(const std::string& id) {
    json* entry = find(id);
    if (!entry) return std::nullopt;
    if (isSet(*entry, "bundled")) return FileLocation{assetsFolder(id), engine::BaseDir::Resource};
    return FileLocation{id, engine::BaseDir::Documents};
}

std::optional<json> PackageHandler::getCurrentRewardConfig() {
    auto current = getCurrentPackage();
    if (!current || !idOf(*current)) return std::nullopt;
    const std::string& id = *idOf(*current);
    const bool bundled = isSet(*current, "bundled");
    const std::string name = (bundled ? assetsFolder(id) : id) + "/" + kRewardFile;
    return engine::readJson(m_ctx.storage, name,
                            bundled ? engine::BaseDir::Resource : engine::BaseDir::Documents);
}

bool PackageHandler::save() {
    if (foundation::extensions::saveTable(m_ctx.storage, m_packages, kSavedFile,
                                          engine::BaseDir::ApplicationSupport))
        return true;
    m_ctx.logger.error(kChannel, "REMOTE PACKAGE CONFIG COULD NOT BE SAVED");
    return false;
}

}  // namespace tmpl
