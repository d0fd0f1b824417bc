// The consent store on the ad layer's unit fixture: a device posing with a locale of choice, a
// small string table in English and Swedish, and the store filling the fixture's Consent.
// Helpers put and read gdpr.json as the player's documents folder holds it.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/ads_fixture.hpp"
#include "ads/gdpr_manager.hpp"
#include "ui/translation/translation.hpp"

namespace ads_test {

// The prompt's four texts; Swedish lacks the learn-more button, so it falls back to English.
inline const nlohmann::json kConsentStrings = {
    {"userConsent",
     {{"header", {{"en", "Your privacy"}, {"sv", "Din integritet"}}},
      {"body", {{"en", "May we show ads?"}, {"sv", "Får vi visa annonser?"}}},
      {"agree", {{"en", "I agree"}, {"sv", "Jag godkänner"}}},
      {"learn", {{"en", "Learn more"}}}}}};

struct GdprFixture {
    explicit GdprFixture(const std::string& locale = "sv_SE", const char* device = "amazon-tablet")
        : f(device), identifier(locale), strings(f.logger, kConsentStrings, locale) {}

    std::filesystem::path file() const { return f.fx.dataDir() / "documents" / ads::GDPRManager::kFile; }
    void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    // The file's text, or nothing when there is none.
    std::optional<std::string> text() const {
        std::ifstream in(file(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    nlohmann::json json() const { return nlohmann::json::parse(text().value_or("null")); }
    // Lines the storage wrote (it reports files that cannot be read or decoded).
    int storageLines() const { return static_cast<int>(f.fx.logLines().size()); }

    AdsFixture f;
    std::string identifier;
    ui::Translation strings;
    ads::GDPRManager gdpr{f.fx.storage(), f.logger, f.fx.clock(), strings, identifier, f.consent};
};

}  // namespace ads_test
