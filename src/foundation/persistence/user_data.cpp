#include "foundation/persistence/user_data.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/storage/json_file.hpp"
#include "engine/storage/json_reader.hpp"

namespace foundation {

namespace {

// A whole number of at least 1 that start-up can still add 1 to; 3.0 counts, 2.5 does not.
std::optional<int> positiveWhole(const nlohmann::json& v) {
    constexpr int64_t kMax = std::numeric_limits<int>::max() - 1;
    if (v.is_number_integer() || v.is_number_unsigned()) {
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(kMax)
                                   : v.get<int64_t>() > kMax)
            return std::nullopt;
        int64_t n = v.get<int64_t>();
        return n >= 1 ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && d >= 1 && d <= static_cast<double>(kMax) && std::floor(d) == d)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

// The launch count start-up raises is an int: a stored count at or beyond its largest (as a
// whole number, not a float of any size) is held one below it, and start-up's count then
// stays at the largest.
constexpr int kLargestCount = std::numeric_limits<int>::max();

bool reachesTheLargestCount(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() >= static_cast<uint64_t>(kLargestCount);
    return v.is_number_integer() && v.get<int64_t>() >= kLargestCount;
}

}  // namespace

std::string UserData::newUuid(engine::Rng& rng) {
    uint64_t a = rng.next(), b = rng.next();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10xx
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

void keepBadFile(engine::Storage& storage, Logger& logger, const std::string& channel,
                 const std::string& fileName, const std::string& path, const std::string& bytes,
                 bool decodes) {
    const std::string bad = path + ".bad";
    const std::string what = fileName + (decodes ? " is not an object" : " does not decode");
    if (storage.writeFileAtomic(bad, bytes))
        logger.warning(channel, what + "; kept as " + fileName + ".bad, using the defaults");
    else
        logger.warning(channel, what + " and could not be kept; using the defaults");
}

void keepCopyBeforeRewrite(engine::Storage& storage, Logger& logger, const std::string& channel,
                           const std::string& fileName, const std::string& path, const std::string& bytes) {
    if (!storage.writeFileAtomic(path + ".bad", bytes))
        logger.warning(channel,
                       fileName + " could not be kept as " + fileName + ".bad before its defaults are saved");
}

void UserData::init(const std::function<void()>& loadContentTables) {
    // Loading the player's data loads the content tables, which publish packs and packageName.
    if (loadContentTables) loadContentTables();
    scratchMode = 1;
    numLaunch = 1;
    scrollPositionX = 0;
    scrollPositionY = 0;
    if (uuid.empty()) uuid = newUuid(m_ctx.rng);
    load();
}

void UserData::load() {
    const auto path = m_ctx.storage.pathFor(kFile, engine::BaseDir::Documents);
    auto text = m_ctx.storage.readFile(path);
    if (!text) {
        if (!m_ctx.storage.exists(path)) {
            (void)save();  // the first launch writes the defaults at once; a failure has warned
            return;
        }
        // It is there but cannot be read: leave it for the next save to replace.
        m_ctx.logger.warning(kChannel, std::string("cannot read ") + kFile + "; using the defaults");
        return;
    }
    const std::optional<nlohmann::json> data = engine::parseJson(*text);
    if (!data || !data->is_object()) {
        keepBadFile(m_ctx.storage, m_ctx.logger, kChannel, kFile, path.string(), *text, data.has_value());
        return;
    }
    if (apply(*data))
        keepCopyBeforeRewrite(m_ctx.storage, m_ctx.logger, kChannel, kFile, path.string(), *text);
}

// A key that is missing or null takes its default quietly; a key of another type warns.
bool UserData::apply(const nlohmann::json& d) {
    bool anyWrong = false;
    auto wrongType = [this, &anyWrong](const char* key, const char* expected) {
        anyWrong = true;
        m_ctx.logger.warning(kChannel,
                             std::string(kFile) + ": " + key + " is not " + expected + "; using the default");
    };
    rateApp = false;
    if (auto it = d.find("rateApp"); it != d.end() && !it->is_null()) {
        if (it->is_boolean())
            rateApp = it->get<bool>();
        else
            wrongType("rateApp", "a flag");
    }
    scratchMode = 1;
    if (auto it = d.find("scratchMode"); it != d.end() && !it->is_null()) {
        if (auto n = positiveWhole(*it))
            scratchMode = *n;
        else
            wrongType("scratchMode", "a whole number of at least 1");
    }
    numLaunch = 1;
    if (auto it = d.find("numLaunch"); it != d.end() && !it->is_null()) {
        if (auto n = positiveWhole(*it))
            numLaunch = *n;
        else if (reachesTheLargestCount(*it))
            keepTheLargestCount();
        else
            wrongType("numLaunch", "a whole number of at least 1");
    }
    // A missing uuid keeps the one init drew, which the next save stores.
    if (auto it = d.find("uuid"); it != d.end() && !it->is_null()) {
        if (it->is_string() && !it->get<std::string>().empty())
            uuid = it->get<std::string>();
        else
            wrongType("uuid", "a non-empty text");
    }
    return anyWrong;
}

// Staying at the top rather than starting again: the prompts and caps that wait for a number
// of launches must not take an old install for a new one.
void UserData::keepTheLargestCount() {
    numLaunch = kLargestCount - 1;
    m_ctx.logger.warning(kChannel, std::string(kFile) +
                                       ": numLaunch has reached the largest count kept; it stays at " +
                                       std::to_string(kLargestCount));
}

bool UserData::save() {
    nlohmann::json d = {
        {"rateApp", rateApp}, {"scratchMode", scratchMode}, {"numLaunch", numLaunch}, {"uuid", uuid}};
    if (!engine::writeJson(m_ctx.storage, kFile, d, engine::BaseDir::Documents)) {
        m_ctx.logger.warning(kChannel,
                             std::string("could not write ") + kFile + "; the values stay in memory");
        return false;
    }
    return true;
}

void UserData::reset() {
    if (m_ctx.storage.removeFile(m_ctx.storage.pathFor(kFile, engine::BaseDir::Documents)))
        if (m_ctx.print) m_ctx.print("file remove");
}

}  // namespace foundation
