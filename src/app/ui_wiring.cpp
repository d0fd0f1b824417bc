/*
 * Fills the service holder in dependency order: the kit and the sheet handler come first, because
 * later services are built from them. The holder owns what is made here, while the sound and fonts
 * stay with the context.
 */
#include "app/ui_wiring.hpp"

namespace app {

void buildPopups(const UiWiring& w, ui::UiServices& s) {
    auto& ctx = w.ctx;
    s.kit = std::make_unique<ui::Ui>(w.engine, w.logger, ctx.sound.get(), ctx.screen, ctx.device, w.native);
    s.sheets = std::make_unique<ui::SheetHandler>(w.logger, w.storage, w.engine.display());
    // ctx.state and ctx.appSettings are dereferenced here, so both must be set before this call.
    s.popupManager = std::make_unique<ui::PopupManager>(ui::PopupParts{.engine = w.engine,
                                                                       .logger = w.logger,
                                                                       .sound = ctx.sound.get(),
                                                                       .state = *ctx.state,
                                                                       .appSettings = *ctx.appSettings,
                                                                       .screen = ctx.screen,
                                                                       .fonts = ctx.fonts.get(),
                                                                       .kit = *s.kit,
                                                                       .sheets = *s.sheets,
                                                                       .print = w.print},
                                                        ctx.rng.next());
    // Seeds are drawn in statement order, so moving this changes which seed each service gets in a
    // fixed-seed run.
    s.parentLock = std::make_unique<ui::ParentLock>(w.engine, w.logger, w.print, ctx.rng.next());
    s.kitGate = std::make_unique<ui::KitParentGate>(w.engine, w.logger, ctx.sound.get(), ctx.screen,
                                                    ctx.fonts.get(), *s.kit, ctx.rng.next());
    // A bare pointer: it is valid only while s.popupManager holds this object.
    ctx.layers.popupManager = s.popupManager.get();
}

}  // namespace app
