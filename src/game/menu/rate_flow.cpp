/*
 * Turns settings and the platform name into what the rate button opens. readStoreHosts comes first
 * and checks the host names; its result goes to rateTargetFor, which finds the package name and
 * fills in either a popup request or a link. Bad or absent settings end as empty strings, not
 * exceptions, so an empty url means there is nothing to open. ratePopupDue is a separate test that
 * uses none of this.
 */
#include "game/menu/rate_flow.hpp"

#include <algorithm>
#include <cctype>

#include "engine/net/url.hpp"

namespace game::menu {

namespace {

// A host name as a link needs it: letters, digits, dots and hyphens, nothing that could carry a
// path, a port, credentials or another scheme into the link.
bool plainHost(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        // The parameter is an unsigned char because isalnum is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        return std::isalnum(c) || c == '.' || c == '-';
    });
}

// An absent key and an unusable value both give an empty string, but each has its own warning. A
// number, an empty text or a host with a slash or colon counts as unusable.
std::string hostOf(const nlohmann::json& section, const char* key, foundation::Logger& logger) {
    const auto it = section.find(key);
    if (it != section.end() && it->is_string() && plainHost(it->get<std::string>()))
        return it->get<std::string>();
    if (it == section.end())
        logger.warning(kChannel, std::string("settings.json names no storeHosts.") + key +
                                     ": that store's link stays empty");
    else
        logger.warning(kChannel, std::string("storeHosts.") + key +
                                     " is not a host name: that store's link stays empty");
    return {};
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again. from must not be empty, or the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

StoreHosts readStoreHosts(const nlohmann::json& settingsTable, foundation::Logger& logger) {
    static const nlohmann::json kEmpty = nlohmann::json::object();
    // Points at an empty object until a real section is found, so hostOf can search it in every
    // case. With no section, both hosts then get their own warning.
    const nlohmann::json* section = &kEmpty;
    if (settingsTable.is_object()) {
        const auto it = settingsTable.find("storeHosts");
        if (it != settingsTable.end() && it->is_object())
            section = &*it;
        else if (it != settingsTable.end())
            logger.warning(kChannel, "storeHosts in settings.json is not an object: no store links");
    }
    return {.googlePlay = hostOf(*section, "googlePlay", logger),
            .amazon = hostOf(*section, "amazon", logger)};
}

std::optional<std::string> googlePlayWebLink(std::string link, const StoreHosts& hosts) {
    static const std::string kScheme = "market://";
    // A link without the scheme passes through unchanged, even when no host is known.
    if (link.find(kScheme) == std::string::npos) return link;
    if (hosts.googlePlay.empty()) return std::nullopt;
    replaceAll(link, kScheme, "https://" + hosts.googlePlay + "/store/apps/");
    return link;
}

std::string packageNameFor(const nlohmann::json& packageName, const nlohmann::json& platform) {
    // A single text is taken before platform is looked at, so it counts even when platform is not
    // a string.
    if (packageName.is_string()) return packageName.get<std::string>();
    if (!packageName.is_object() || !platform.is_string()) return {};
    const auto it = packageName.find(platform.get<std::string>());
    return it != packageName.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RateTarget rateTargetFor(const nlohmann::json& platform, const nlohmann::json& appSettings,
                         const StoreHosts& hosts) {
    // A null value stands for a missing table or field, so the is_string tests further down cover
    // absent and wrongly typed entries alike.
    static const nlohmann::json kNothing;
    const auto& table = appSettings.is_object() ? appSettings : kNothing;
    const auto field = [&table](const char* key) -> const nlohmann::json& {
        if (!table.is_object()) return kNothing;
        const auto it = table.find(key);
        return it == table.end() ? kNothing : *it;
    };
    RateTarget target;
    target.packageName = packageNameFor(field("packageName"), platform);
    const std::string store = platform.is_string() ? platform.get<std::string>() : std::string();
    if (store == "apple") {
        // This branch comes before the package-name check, so Apple gets its popup even without a
        // package name. An itunes_id stored as a number is not converted and leaves the id empty.
        const auto& id = field("itunes_id");
        target.kind = RateTarget::Kind::RatingPopup;
        target.ratingPopup = {.iOSAppId = id.is_string() ? id.get<std::string>() : std::string(),
                              .supportedAndroidStores = {"google", "amazon"}};
        return target;
    }
    // A store page needs both its host and this app's name on it.
    if (target.packageName.empty()) return target;
    // Escaped so that no character of the name can end or extend the query of the link.
    const std::string id = engine::urlEscape(target.packageName);
    // The host is known to be present here, so googlePlayWebLink cannot return nothing and
    // value_or only unwraps the text.
    if (store == "google" && !hosts.googlePlay.empty()) {
        // The store's own scheme would need the store app; the web page opens everywhere.
        target.url = googlePlayWebLink("market://details?id=" + id, hosts).value_or("");
    } else if (store == "amazon" && !hosts.amazon.empty()) {
        target.url = "http://" + hosts.amazon + "/gp/mas/dl/android?p=" + id;
    }
    // For another platform, or a store without a host, url is empty but packageName is still set
    // for the event's label.
    return target;
}

bool ratePopupDue(bool rateApp, int numLaunch, bool shownThisRun) {
    // A launch count of 4 or 8 qualifies and 5 does not; 0 would qualify too.
    return !rateApp && numLaunch % 4 == 0 && !shownThisRun;
}

}  // namespace game::menu
