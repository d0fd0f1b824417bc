/*
 * Connects the category table to the app context and puts off building the numbered table until
 * strings() is first called.
 */
#include "ui/translation/translation_module.hpp"

#include "foundation/text/fonts.hpp"

namespace ui {

TranslationModule::TranslationModule(foundation::AppContext& ctx)
    : m_ctx(ctx),
      m_translation(ctx.storage, ctx.logger, ctx.rng, ctx.locale, ctx.device.debugEnabled,
                    [&ctx](const std::string& language) {
                        // Checked at each call; without a font module the choice is not passed on.
                        if (ctx.fonts) ctx.fonts->setLanguage(language);
                    }) {}

TranslationModule::~TranslationModule() = default;

void TranslationModule::load() {
    if (m_loaded) return;
    // Set before loading, so a failed read is not retried.
    m_loaded = true;
    m_translation.load();
}

Translation& TranslationModule::strings() {
    if (!m_strings)
        m_strings = std::make_unique<Translation>(
            Translation::load(m_ctx.storage, m_ctx.logger, m_ctx.device.profile.locale.identifier));
    return *m_strings;
}

}  // namespace ui
