#include "foundation/persistence/state.hpp"

#include <cmath>
#include <limits>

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

// The count plus one, or nullopt when it is no whole number or one too large to raise.
std::optional<int64_t> raisedCount(const nlohmann::json& n) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (n.is_number_unsigned()) {
        if (n.get<uint64_t>() >= static_cast<uint64_t>(kMax)) return std::nullopt;
        return static_cast<int64_t>(n.get<uint64_t>()) + 1;
    }
    if (n.is_number_integer()) {
        if (n.get<int64_t>() == kMax) return std::nullopt;
        return n.get<int64_t>() + 1;
    }
    if (n.is_number_float()) {
        // Doubles in (-2^63, 2^63) convert exactly; beyond that the conversion is undefined.
        constexpr double kLimit = 9223372036854775808.0;
        const double d = n.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || d <= -kLimit || d >= kLimit) return std::nullopt;
        return static_cast<int64_t>(d) + 1;
    }
    return std::nullopt;
}

}  // namespace

StateStore::StateStore(engine::Engine& engine, engine::Storage& storage, Logger& logger, engine::Rng& rng)
    : m_ctx{engine, storage, logger, rng} {
    initializeState();
    m_systemListener = engine.systemListeners().add([this](const engine::SystemEvent& e) {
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
    return j;
}

void StateStore::initializeState() {
    Logger& log = m_ctx.logger;
    log.log(kChannel, "initialize state");
    std::optional<nlohmann::json> saved = readSaved(engine::BaseDir::ApplicationSupport);
    if (!saved) saved = readSaved(engine::BaseDir::Documents);
    if (!saved || saved->empty()) {
        log.log(kChannel, "Couldn't find saved state. Using default");
        saved = readObject(m_ctx.storage, kDefaults, engine::BaseDir::Resource)
                    .value_or(nlohmann::json::object());
        (*saved)["uuid"] = UserData::newUuid(m_ctx.rng);
    }
    m_stored = std::move(*saved);

    // The store's own launch count; anything but a whole number that can still be raised by 1
    // starts it again.
    const auto& n = m_stored.contains("numLaunch") ? m_stored["numLaunch"] : nlohmann::json();
    if (auto raised = raisedCount(n)) {
        m_stored["numLaunch"] = *raised;
    } else {
        if (!n.is_null()) log.warning(kChannel, "numLaunch is not a whole number; counting from 1");
        m_stored["numLaunch"] = 1;
    }

    takeOverLegacyRating();
    migrateLegacyKeys();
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
    if (!m_ctx.storage.writeJson(kFile, m_stored, engine::BaseDir::ApplicationSupport)) {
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
