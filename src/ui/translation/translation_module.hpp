// The translation module that start-up loads: it owns both text tables of the app. The category
// translations (translate) are loaded by load() at start-up; the numbered string table
// (getString, getStringFromPackage) is loaded the first time it is asked for, as the consent
// store is the only one that needs it.
//
// Owned by the UI layer's services (UiServices::translation); start-up calls it through the
// context's hook. The context must outlive it. Failures are those of the two tables: logged, never thrown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/startup/app_context.hpp"
#include "foundation/startup/services.hpp"
#include "ui/translation/category_translation.hpp"
#include "ui/translation/translation.hpp"

namespace ui {

class TranslationModule final : public foundation::TranslationService {
  public:
    explicit TranslationModule(foundation::AppContext& ctx);
    ~TranslationModule() override;

    // Loads the category translations and chooses their language (may reset the context's
    // locale); a second call does nothing, the language stays as first chosen.
    void load() override;

    CategoryTranslation& translation() { return m_translation; }
    // The numbered string table, loaded at the first call.
    Translation& strings();

    std::optional<std::string> translate(std::optional<std::string_view> category,
                                         std::optional<std::string_view> key) {
        return m_translation.translate(category, key);
    }
    std::optional<std::string> getString(int id, std::optional<std::string_view> language = std::nullopt) {
        return strings().getString(id, language);
    }
    std::string getStringFromPackage(std::string_view pack,
                                     std::optional<std::string_view> language = std::nullopt) {
        return strings().getStringFromPackage(pack, language);
    }

  private:
    foundation::AppContext& m_ctx;
    CategoryTranslation m_translation;
    std::unique_ptr<Translation> m_strings;
    bool m_loaded = false;
};

}  // namespace ui
