// The consent store: keeps the user's consent to advertising in the ad manager's Consent, which
// the network providers start by, and in gdpr.json in the documents directory, a file the
// player keeps. Before init the level is unset and nothing may start. init takes the start
// level from the area test on the device's locale (inside the area: no answer yet; outside:
// full consent), then lets gdpr.json, when there is one, replace it. setConsent records a level
// with the date and the prompt's texts in the current language, and saves at once.
//
// Ownership: the store owns nothing; storage, logger, clock, string table and the Consent it
// fills (the ad manager's) must outlive it. How it fails: a missing gdpr.json is written with
// the start values; one that cannot be read or decoded is one log line, the start values hold
// for the run and the file is left as it is until the user answers again; a field of the wrong
// kind is one warning and reads as missing. A write that fails is logged once by the storage
// and answers false; the level in memory stays recorded. Log channel "GDPR".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ads/ads_consent.hpp"
#include "engine/core/clock.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "ui/translation/translation.hpp"

namespace ads {

class GDPRManager {
  public:
    static constexpr const char* kChannel = "GDPR";
    static constexpr const char* kFile = "gdpr.json";
    // The ids of the prompt's texts in the numbered string table.
    static constexpr int kTitleId = 50, kMessageId = 51, kAgreeId = 52, kLearnId = 53;
    // The countries whose users must answer before any network starts (ISO 3166-1 codes).
    static constexpr std::array<std::string_view, 31> kAreaCountries = {
        "BE", "BG", "CZ", "DK", "DE", "EE", "IE", "GR", "ES", "FR", "HR", "IT", "CY", "LV", "LT", "LU",
        "HU", "MT", "NL", "AT", "PL", "PT", "RO", "SI", "SK", "FI", "SE", "GB", "IS", "LI", "NO"};

    // localeIdentifier: the device's, such as "sv_SE".
    GDPRManager(const engine::Storage& storage, foundation::Logger& logger, const engine::Clock& clock,
                const ui::Translation& strings, std::string localeIdentifier, Consent& consent);

    // Sets the start level from the area test, clears the date and texts, then loads.
    void init();
    // Reads gdpr.json over the consent state; writes the state when there is no file. True when
    // the file was read.
    bool load();
    // Writes the consent state to gdpr.json; false when it could not be written.
    bool save();

    // The device's country (the locale identifier after its first three characters, upper
    // case) is in the area; a debug line says which country and the answer.
    bool isEu() const;
    // The region of an identifier as the area test reads it, upper case: "" when there is none.
    // "en_GB", "en-gb", "en_GB.UTF-8", "en_GB@euro" and "sr_Latn_RS" name GB, GB, GB, GB, RS.
    static std::string countryOf(std::string_view localeIdentifier);

    // Unset before init.
    std::optional<ConsentLevel> getConsent() const { return m_consent.level(); }
    bool haveConsent() const { return m_consent.haveConsent(); }
    // Records the level with the current date and the prompt's message and buttons, then
    // saves; false when the file could not be written.
    bool setConsent(ConsentLevel level);

    const ConsentRecord* record() const { return m_consent.record(); }

    // The record as gdpr.json holds it, and back; reading says once per bad field what it
    // dropped.
    static nlohmann::json toJson(const ConsentRecord& record);
    ConsentRecord fromJson(const nlohmann::json& file) const;

  private:
    // The wall clock's now as the local "%c" text, in Swedish when the system has that locale.
    std::string now() const;
    // The text of the string table, "" when it has none.
    std::string text(int id) const;

    const engine::Storage& m_storage;
    foundation::Logger& m_logger;
    const engine::Clock& m_clock;
    const ui::Translation& m_strings;
    std::string m_localeIdentifier;
    Consent& m_consent;
};

}  // namespace ads
