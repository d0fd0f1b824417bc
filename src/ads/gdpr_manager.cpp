#include "ads/gdpr_manager.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/storage/json_file.hpp"

namespace ads {

namespace {

using nlohmann::json;

// The date of a consent is written in Swedish, whatever the player's language, so that every
// record reads alike to the people who answer for it. The stream is given the locale rather
// than the process: nothing else in the app changes how it writes dates. Asked anew each time,
// as answers are rare.
std::locale dateLocale() {
    // std::locale's constructor throws for a name the system does not know, so each failed
    // spelling costs one caught exception and the loop goes on.
    for (const char* name : {"sv_SE.UTF-8", "sv_SE.utf8", "sv_SE"}) {
        try {
            return std::locale(name);
        } catch (const std::runtime_error&) {
            // not installed here; try the next spelling, then the C library's own form
        }
    }
    return std::locale::classic();
}

// Only a whole number within the enum's range becomes a level; 1.0, true and "1" give nothing. The
// range is tested on the wide value before the cast, since 4294967296 cut down to an int first
// would pass for 0.
std::optional<ConsentLevel> levelOf(const json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    const auto n = value.get<long long>();
    if (n < static_cast<int>(ConsentLevel::Undefined) || n > static_cast<int>(ConsentLevel::Yes))
        return std::nullopt;
    return static_cast<ConsentLevel>(n);
}

}  // namespace

GDPRManager::GDPRManager(const engine::Storage& storage, foundation::Logger& logger,
                         const engine::Clock& clock, const ui::Translation& strings,
                         std::string localeIdentifier, Consent& consent)
    : m_storage(storage),
      m_logger(logger),
      m_clock(clock),
      m_strings(strings),
      m_localeIdentifier(std::move(localeIdentifier)),
      m_consent(consent) {}

void GDPRManager::init() {
    // The start level must be set before load, which writes the current state when there is no
    // file and leaves it standing when the file is no use. That is why load's answer can be
    // ignored here.
    m_consent.set(ConsentRecord{.level = isEu() ? ConsentLevel::Undefined : ConsentLevel::Yes});
    (void)load();
}

bool GDPRManager::load() {
    const auto path = m_storage.pathFor(kFile, engine::BaseDir::Documents);
    if (!path.empty() && !m_storage.exists(path)) {
        (void)save();
        return false;
    }
    // A file that is there but unreadable or undecodable has been said by the storage; it is
    // left alone, since the player's answer may still be in it.
    const auto file = engine::readJson(m_storage, kFile, engine::BaseDir::Documents);
    if (!file) return false;
    if (!file->is_object()) {
        m_logger.warning(kChannel, std::string(kFile) + " holds no consent record; it is left as it is");
        return false;
    }
    m_consent.set(fromJson(*file));
    return true;
}

bool GDPRManager::save() {
    const ConsentRecord* record = m_consent.record();
    return engine::writeJson(m_storage, kFile, toJson(record ? *record : ConsentRecord{}),
                             engine::BaseDir::Documents);
}

std::string GDPRManager::countryOf(std::string_view localeIdentifier) {
    // A desktop adds the encoding and a modifier ("en_GB.UTF-8", "en_GB@euro"): not the region.
    std::string_view id = localeIdentifier.substr(0, localeIdentifier.find_first_of(".@"));
    // The language, then an optional script of four letters, then the region: the first part
    // of two letters after the language.
    for (size_t at = id.find_first_of("_-"); at != std::string_view::npos;) {
        const size_t next = id.find_first_of("_-", at + 1);
        const std::string_view part =
            id.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        if (part.size() == 2 && std::isalpha(static_cast<unsigned char>(part[0])) &&
            std::isalpha(static_cast<unsigned char>(part[1]))) {
            std::string country(part);
            std::transform(country.begin(), country.end(), country.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return country;
        }
        at = next;
    }
    return "";
}

bool GDPRManager::isEu() const {
    const std::string country = countryOf(m_localeIdentifier);
    // The comparison is exact, which is why countryOf puts the code in upper case. An empty
    // country matches no entry and counts as outside the area.
    const bool inArea =
        std::find(kAreaCountries.begin(), kAreaCountries.end(), country) != kAreaCountries.end();
    m_logger.debug(kChannel, "is_eu: " + country + " " + (inArea ? "true" : "false"));
    return inArea;
}

bool GDPRManager::setConsent(ConsentLevel level) {
    ConsentRecord record{.level = level,
                         .date = now(),
                         .text = text(kMessageId),
                         .btn0 = text(kAgreeId),
                         .btn1 = text(kLearnId)};
    // Built before the record is moved into the consent state, because record.date must not be
    // read after the move.
    const std::string line = "set_consent: " + *record.date + " " + std::to_string(static_cast<int>(level));
    m_consent.set(std::move(record));
    const bool saved = save();
    m_logger.debug(kChannel, line);
    return saved;
}

json GDPRManager::toJson(const ConsentRecord& record) {
    json out = {{"consentLevel", static_cast<int>(record.level)},
                {"consentText", record.text},
                {"consentBtn0", record.btn0},
                {"consentBtn1", record.btn1}};
    // Without a date the key is left out rather than written as null; fromJson takes either form
    // as no date.
    if (record.date) out["consentDate"] = *record.date;
    return out;
}

ConsentRecord GDPRManager::fromJson(const json& file) const {
    ConsentRecord record;
    // Call this only for a key known to be present: indexing a const json object with a missing
    // key is undefined.
    auto badField = [&](const char* key, const char* readAs) {
        m_logger.warning(
            kChannel, std::string(kFile) + ": " + key + " holds " + file[key].dump() + "; read as " + readAs);
    };
    if (file.contains("consentLevel")) {
        if (auto level = levelOf(file["consentLevel"]))
            record.level = *level;
        else
            badField("consentLevel", "no answer yet");
    }
    if (file.contains("consentDate") && !file["consentDate"].is_null()) {
        if (file["consentDate"].is_string())
            record.date = file["consentDate"].get<std::string>();
        else
            badField("consentDate", "no date");
    }
    // Each key is paired with the address of the field it fills, so the three texts share one
    // rule: a missing key keeps the default, while null or any other kind is warned about.
    for (auto [key, field] : {std::pair{"consentText", &record.text}, std::pair{"consentBtn0", &record.btn0},
                              std::pair{"consentBtn1", &record.btn1}}) {
        if (!file.contains(key)) continue;
        if (file[key].is_string())
            *field = file[key].get<std::string>();
        else
            badField(key, "no text");
    }
    return record;
}

std::string GDPRManager::now() const {
    const std::time_t seconds = static_cast<std::time_t>(m_clock.wallSeconds());
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream out;
    // put_time takes its day and month names from the stream's locale, so the locale must be set
    // before the date is written.
    out.imbue(dateLocale());
    out << std::put_time(&local, "%c");
    return out.str();
}

std::string GDPRManager::text(int id) const {
    return m_strings.getString(id).value_or("");
}

}  // namespace ads
