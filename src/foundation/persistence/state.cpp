#include "foundation/persistence/state.hpp"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/engine.hpp"
#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_file.hpp"
#include "engine/storage/json_reader.hpp"
#include "foundation/persistence/user_data.hpp"

namespace foundation {

namespace {

std::string show(const nlohmann::json& v) {
    return textOf(v);
}

// A file's object, quietly: nullopt when it is missing or does not decode to an object.
std::optional<nlohmann::json> readObject(const engine::Storage& storage, const char* name,
                                         engine::BaseDir base) {
    auto text = storage.readFile(storage.pathFor(name, base));
    if (!text) return std::nullopt;
    nlohmann::json j = engine::parseJson(*text).value_or(nlohmann::json());
    if (!j.is_object()) return std::nullopt;
    return j;
}

constexpr int64_t kMaxCount = std::numeric_limits<int64_t>::max();

// The count plus one, or nullopt when it is no whole number of at least 0. A count at the
// largest value stays there (see initializeState).
std::optional<int64_t> raisedCount(const nlohmann::json& n) {
    constexpr int64_t kMax = kMaxCount;
    if (n.is_number_unsigned()) {
        if (n.get<uint64_t>() >= static_cast<uint64_t>(kMax)) return kMax;
        return static_cast<int64_t>(n.get<uint64_t>()) + 1;
    }
    if (n.is_number_integer()) {
        if (n.get<int64_t>() < 0) return std::nullopt;
        if (n.get<int64_t>() == kMax) return kMax;
        return n.get<int64_t>() + 1;
    }
    if (n.is_number_float()) {
        // Doubles in (-2^63, 2^63) convert exactly; beyond that the conversion is undefined.
        constexpr double kLimit = 9223372036854775808.0;
        const double d = n.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || d < 0 || d >= kLimit) return std::nullopt;
        return static_cast<int64_t>(d) + 1;
    }
    return std::nullopt;
}

// What a new player starts with when default_state.json cannot give it: without music and
// sound switches the sound module would play no effects at all.
nlohmann::json builtInDefaults() {
    return {{"music", true}, {"sound", true}};
}

}  // namespace

StateStore::StateStore(engine::ListenerList<engine::SystemListener>& systemListeners,
                       engine::Storage& storage, Logger& logger, engine::Rng& rng)
    : m_ctx{storage, logger, rng} {
    initializeState();
    m_systemListener = systemListeners.add([this](const engine::SystemEvent& e) {
        using engine::SystemEventType;
        if (e.type == SystemEventType::ApplicationSuspend || e.type == SystemEventType::ApplicationExit)
            (void)save();  // a failed save has warned and keeps the tables in memory
    });
}

StateStore::~StateStore() = default;

std::optional<nlohmann::json> StateStore::readSaved(engine::BaseDir baseDir) {
    const auto path = m_ctx.storage.pathFor(kFile, baseDir);
    auto text = m_ctx.storage.readFile(path);
    if (!text) return std::nullopt;
    std::optional<nlohmann::json> j = engine::parseJson(*text);
    if (!j || !j->is_object()) {
        keepBadFile(m_ctx.storage, m_ctx.logger, kChannel, kFile, path.string(), *text, j.has_value());
        return std::nullopt;
    }
    m_savedPath = path.string();
    m_savedText = std::move(*text);
    return j;
}

void StateStore::keepUnreadableOlderCopy() {
    const auto path = m_ctx.storage.pathFor(kFile, engine::BaseDir::Documents);
    // Missing, or a link that leads nowhere (the storage replaces that and says so): nothing to keep.
    if (path.empty() || !m_ctx.storage.exists(path)) return;
    // Readable: it decoded to no object and has its .bad copy already.
    if (auto opened = engine::openRegularFile(path, engine::kMaxJsonFileBytes, nullptr)) {
        ::close(opened->fd);
        return;
    }
    // Renamed rather than copied: what cannot be read cannot be copied, and a rename keeps it whole.
    std::error_code ec;
    std::filesystem::rename(path, path.string() + ".bad", ec);
    if (!ec)
        m_ctx.logger.warning(kChannel, std::string(kFile) + " in documents cannot be read; kept as " + kFile +
                                           ".bad, using the defaults");
    else
        m_ctx.logger.warning(kChannel, std::string(kFile) +
                                           " in documents cannot be read and could not be kept (" +
                                           ec.message() + "); using the defaults");
}

void StateStore::initializeState() {
    Logger& log = m_ctx.logger;
    log.log(kChannel, "initialize state");
    std::optional<nlohmann::json> saved = readSaved(engine::BaseDir::ApplicationSupport);
    if (!saved) {
        saved = readSaved(engine::BaseDir::Documents);
        if (!saved) keepUnreadableOlderCopy();
    }
    if (!saved || saved->empty()) {
        log.log(kChannel, "Couldn't find saved state. Using default");
        saved = readDefaults();
        (*saved)["uuid"] = UserData::newUuid(m_ctx.rng);
    }
    m_stored = std::move(*saved);

    // The store's own launch count; anything but a whole number of at least 0 starts it again.
    // A count at the largest number stays there rather than starting again: the ad caps and
    // prompts that wait for a number of launches must not take an old install for a new one.
    bool wrongKinds = false;
    const auto& n = m_stored.contains("numLaunch") ? m_stored["numLaunch"] : nlohmann::json();
    if (auto raised = raisedCount(n)) {
        if (*raised == kMaxCount)
            log.warning(kChannel, "numLaunch has reached the largest count kept; it stays at " +
                                      std::to_string(kMaxCount));
        m_stored["numLaunch"] = *raised;
    } else {
        if (!n.is_null()) {
            log.warning(kChannel, "numLaunch is not a whole number of at least 0; counting from 1");
            wrongKinds = true;
        }
        m_stored["numLaunch"] = 1;
    }

    takeOverLegacyRating();
    migrateLegacyKeys();
    wrongKinds = dropWrongTypes() || wrongKinds;
    if (wrongKinds && !m_savedPath.empty())
        keepCopyBeforeRewrite(m_ctx.storage, log, kChannel, kFile, m_savedPath, m_savedText);
    m_savedText.clear();
}

nlohmann::json StateStore::readDefaults() {
    const auto path = m_ctx.storage.pathFor(kDefaults, engine::BaseDir::Resource);
    auto text = m_ctx.storage.readFile(path);
    // A file that is there but cannot be read has had its line from the storage.
    if (!text && m_ctx.storage.exists(path)) return builtInDefaults();
    const auto j = text ? engine::parseJson(*text) : std::nullopt;
    if (j && j->is_object()) return *j;
    const char* why = !text ? " is missing" : j ? " is not an object" : " does not decode";
    m_ctx.logger.warning(kChannel,
                         std::string(kDefaults) + why + "; using the built-in defaults (music and sound on)");
    return builtInDefaults();
}

// Each key the game reads must be of the kind it reads: a value of another kind would be
// taken as off, or fail where it is used. It takes that key's default, with one line: music
// and sound on, a new uuid; the others are removed, so that whoever supplies them when they
// are missing (start-up, the house ads) does so again. Keys the game does not know are kept.
bool StateStore::dropWrongTypes() {
    bool anyWrong = false;
    auto check = [&](const char* key, const char* expected, auto&& fits, auto&& fallback) {
        auto it = m_stored.find(key);
        if (it == m_stored.end() || fits(*it)) return;
        if (it->is_null()) {
            m_stored.erase(it);  // null is nothing, as a set of null makes it
            return;
        }
        m_ctx.logger.warning(kChannel, std::string(key) + " is not " + expected + "; using the default");
        anyWrong = true;
        nlohmann::json value = fallback();
        if (value.is_null())
            m_stored.erase(it);
        else
            *it = std::move(value);
    };
    auto flag = [](const nlohmann::json& v) { return v.is_boolean(); };
    auto text = [](const nlohmann::json& v) { return v.is_string(); };
    auto on = [] { return nlohmann::json(true); };
    auto removed = [] { return nlohmann::json(); };
    for (const char* key : {"music", "sound"}) check(key, "a flag", flag, on);
    for (const char* key :
         {"useParentGate", "hasRatedGame", "stathat_new_user_reported", "onesignal_has_added_tags"})
        check(key, "a flag", flag, removed);
    check("nativeAdShown", "a text", text, removed);
    // Any number: start-up takes the difference to now in a width that holds whatever is kept.
    check(
        "creation_time", "a number of seconds", [](const nlohmann::json& v) { return v.is_number(); },
        removed);
    check(
        "uuid", "a non-empty text",
        [](const nlohmann::json& v) { return v.is_string() && !v.get<std::string>().empty(); },
        [this] { return nlohmann::json(UserData::newUuid(m_ctx.rng)); });
    return anyWrong;
}

void StateStore::takeOverLegacyRating() {
    auto data = readObject(m_ctx.storage, UserData::kFile, engine::BaseDir::ApplicationSupport);
    if (!data) data = readObject(m_ctx.storage, UserData::kFile, engine::BaseDir::Documents);
    if (data && data->value("rateApp", nlohmann::json()) == true) {
        m_ctx.logger.log(kChannel, "Legacy rateapp");
        set("hasRatedGame", true);
    }
}

void StateStore::migrateLegacyKeys() {
    // An older value replaces a newer key already present.
    for (const auto& [legacy, key] :
         {std::pair{"music_active", "music"}, std::pair{"sound_enabled", "sound"}}) {
        auto it = m_stored.find(legacy);
        if (it == m_stored.end()) continue;
        if (!it->is_null()) m_stored[key] = *it;
        m_stored.erase(legacy);
    }
}

nlohmann::json StateStore::get(const std::string& key) const {
    Logger& log = m_ctx.logger;
    if (auto it = m_runOnly.find(key); it != m_runOnly.end() && !it->is_null()) {
        log.dump(kChannel, "state (non-persistant)", "[" + key + "] " + show(*it));
        return *it;
    }
    auto it = m_stored.find(key);
    nlohmann::json value = it == m_stored.end() ? nlohmann::json() : *it;
    log.dump(kChannel, "[" + key + "] " + show(value));
    return value;
}

void StateStore::set(const std::string& key, nlohmann::json value, bool persist) {
    Logger& log = m_ctx.logger;
    nlohmann::json& table = persist ? m_stored : m_runOnly;
    log.dump(kChannel, "State: set key " + key + (persist ? "" : " (nonpersistant)") + " to " + show(value));
    if (value.is_null())
        table.erase(key);
    else
        table[key] = std::move(value);
}

bool StateStore::has(const std::string& key) const {
    auto present = [&key](const nlohmann::json& t) {
        auto it = t.find(key);
        return it != t.end() && !it->is_null();
    };
    bool answer = present(m_runOnly) || present(m_stored);
    m_ctx.logger.dump(kChannel, "[" + key + "] exists = " + (answer ? "true" : "false"));
    return answer;
}

bool StateStore::save() {
    if (!engine::writeJson(m_ctx.storage, kFile, m_stored, engine::BaseDir::ApplicationSupport)) {
        m_ctx.logger.warning(kChannel,
                             std::string("could not write ") + kFile + "; the state stays in memory");
        return false;
    }
    return true;
}

void StateStore::enableSound(bool flag) {
    m_ctx.logger.log(kChannel, std::string("state: set sound enabled = ") + (flag ? "true" : "false"));
    set("sound_enabled", flag);
}

}  // namespace foundation
