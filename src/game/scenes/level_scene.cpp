/*
 * Builds the chooser in create from the back forward: background, list, hint bar and arrow, later
 * parts drawn over earlier ones. A touch on a thumbnail or the tile goes through onItemTouch and
 * ends in choose or openHouseAd; choose and the arrow store the list's position before leaving,
 * and the next create reads it back. The back key goes through onKey, where m_backPresses decides
 * whether the hint slides and whether the platform gets the key. The members a build fills are
 * null or stale before their step, so the order in create matters.
 */
#include "game/scenes/level_scene.hpp"

#include <cmath>

#include "engine/display/text_object.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/text/fonts.hpp"

namespace game {

namespace {

constexpr const char* kChannel = "LevelScene";
constexpr engine::Color kBlack{0, 0, 0, 1};

// Where a record's pictures live: the ad layer keeps the creatives it fetched in the documents
// folder unless the record names another.
engine::BaseDir recordBase(const nlohmann::json& record, foundation::Logger& logger) {
    // value() throws on anything but a JSON object; buildList lets only non-empty objects through
    // to here. An absent, null or non-string entry ends in the documents folder without a warning.
    const auto base = record.value("baseDir", nlohmann::json());
    if (!base.is_string() || base == "documents") return engine::BaseDir::Documents;
    if (base == "resource") return engine::BaseDir::Resource;
    if (base == "temporary") return engine::BaseDir::Temporary;
    if (base == "applicationSupport") return engine::BaseDir::ApplicationSupport;
    logger.warning(kChannel, "unknown baseDir ", base, " of the house ad: looking in the documents folder");
    return engine::BaseDir::Documents;
}

// A missing key and a value of another type both give an empty string, so a malformed record
// cannot throw a JSON type error in the middle of a build.
std::string textOf(const nlohmann::json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LevelScene::LevelScene(foundation::AppContext& ctx, GameServices& game, ui::Ui& ui, LevelSounds& sounds,
                       foundation::AdsService* ads, ui::PopupManager* popups)
    : m_ctx(ctx), m_game(game), m_ui(ui), m_sounds(sounds), m_ads(ads), m_popups(popups) {}

void LevelScene::create(const nlohmann::json& params) {
    (void)params;
    if (m_ctx.layers.analytics) m_ctx.layers.analytics->scene(kName);
    // Press count and hint time start afresh, so a press counted in an earlier build cannot make
    // the first one here pass to the platform.
    m_backPresses = {};
    buildBackground();
    buildList();
    // The first entry of a run restores 0, 0 and does not move.
    m_list->scrollToPosition(m_ctx.userData->scrollPositionX, m_ctx.userData->scrollPositionY, kRestoreMs);
    buildHintBar();
    buildBackArrow();
    // Above the back arrow, so the bar slides over it.
    m_hint->toFront();
    // Loaded once for the run; a build after the first finds it in the cache.
    if (m_ctx.audio) (void)m_sounds.get(*m_ctx.audio, m_ctx.logger, kSelectionSound);
    m_keys = m_ctx.engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKey(e); });
}

void LevelScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase == engine::ScenePhase::Did) m_ctx.engine.scenes().removeHidden();
}

void LevelScene::hide(engine::ScenePhase phase) {
    // Acts on the first phase only. The tweens are cancelled before the bar they move is removed,
    // and the null left in m_hint turns a later startHintCycle into a no-op.
    if (phase != engine::ScenePhase::Will) return;
    m_keys.reset();
    m_ctx.engine.transitions().cancel(m_hintOut);
    m_ctx.engine.transitions().cancel(m_hintBack);
    if (m_hint) m_hint->removeSelf();
    m_hint = nullptr;
}

void LevelScene::buildBackground() {
    auto& tree = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    const auto& state = m_ctx.engine.scenes().state();
    // The file name comes from the scene manager's shared state; when it is absent or not a
    // string, only the dimming rectangle is laid.
    const auto bgFile = state.value("bgFile", nlohmann::json());
    if (bgFile.is_string()) {
        if (auto* bg = tree.newImage(view(), {.file = bgFile.get<std::string>(),
                                              .width = 570,
                                              .height = 360,
                                              .x = screen.centerX,
                                              .y = screen.centerY}))
            bg->name = "background";
    }
    auto* dim = tree.newRect(
        view(),
        {.x = screen.centerX, .y = screen.centerY, .width = screen.w, .height = screen.h, .fill = kBlack});
    dim->alpha = 0.2;
    dim->name = "dim";
}

// The layout is computed twice, because a tile shifts the later columns but is known to exist only
// once its creative has loaded. The plain layout serves for the tile's size, which depends on the
// cell alone: at a screen height of 320 the cell is 160 and the tile 192 x 240.
void LevelScene::buildList() {
    auto& tree = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    const auto& content = m_game.content;
    const int numPacks = static_cast<int>(content.packs.size());

    m_list = engine::newScrollView(view(), m_ctx.engine,
                                   {.left = 0,
                                    .top = 0,
                                    .width = screen.w,
                                    .height = screen.h,
                                    .verticalScrollDisabled = true,
                                    .hideBackground = true,
                                    .hideScrollBar = true});
    m_list->name = "list";

    // One record at most per build; the tile goes in only when its creative loads.
    const LevelLayout plain(screen.h, screen.centerY, numPacks, content.iconImage.width,
                            content.iconImage.height, std::nullopt);
    std::optional<int> tileAt;
    if (m_ads) {
        if (auto record = m_ads->showNativeAd("HOUSE"); record && record->is_object() && !record->empty()) {
            if (auto at = houseAdPosition(numPacks)) {
                m_tile = buildHouseAdTile(*record, plain.tileSize());
                // Set only for a tile that was really built, so a failed creative leaves no gap
                // between the columns.
                if (m_tile) tileAt = at;
            }
        }
    }
    m_layout.emplace(screen.h, screen.centerY, numPacks, content.iconImage.width, content.iconImage.height,
                     tileAt);
    const auto& layout = *m_layout;
    if (m_tile) {
        if (const auto centre = layout.tileCentre()) {
            m_tile->x = centre->x;
            m_tile->y = centre->y;
        } else {
            m_tile->removeSelf();  // the walk found no top-row pack to stand before
            m_tile = nullptr;
        }
    }

    const auto thumb = layout.thumbnailSize();
    for (int i = 1; i <= numPacks; ++i) {
        // Uses the position after the layout's walk, not the one asked for. With 20 packs the rule
        // starts at 10, a bottom-row pack, and moves on to 11, so the tile goes in between cell 10
        // and cell 11.
        if (m_tile && layout.tileBefore() == i) m_list->content().insert(*m_tile);
        const auto cellRect = layout.cellRect(i);
        auto* cell = tree.newGroup(&m_list->content());
        cell->name = "cell" + std::to_string(i);
        cell->x = cellRect.x;
        cell->y = cellRect.y;
        // Gives the cell its size; it takes no touches.
        auto* frame = tree.newRect(cell, {.x = layout.cell() / 2,
                                          .y = layout.cell() / 2,
                                          .width = layout.cell(),
                                          .height = layout.cell()});
        frame->isVisible = false;
        // Packs count from 1 here, in the layout and in scratchId; only this index into the vector
        // counts from 0.
        const auto& pack = content.packs[static_cast<size_t>(i - 1)];
        const auto at = layout.thumbnailInCell(i);
        auto* image = tree.newImage(cell, {.file = "Resource/" + pack.folder + "/" + content.iconImage.name,
                                           .width = thumb.width,
                                           .height = thumb.height,
                                           .x = at.x,
                                           .y = at.y});
        // The empty cell stays, so the other packs keep their places; without a picture there is
        // nothing to press.
        if (!image) continue;
        image->name = "thumbnail" + std::to_string(i);
        image->addTouchListener(
            [this, i](const engine::TouchEvent& e) { return onItemTouch(e, [this, i] { choose(i); }); });
    }
}

// Children are placed around the group's origin, so the caller only has to move the group to the
// tile's centre. The group is made before the creative is tried; on failure removing it takes the
// backing rectangle along.
engine::Group* LevelScene::buildHouseAdTile(const nlohmann::json& record, engine::Size size) {
    auto& tree = m_ctx.engine.display();
    const auto base = recordBase(record, m_ctx.logger);
    auto* tile = tree.newGroup(&m_list->content());
    tile->name = "houseAd";
    const double W = size.width, H = size.height;
    auto* bg =
        tree.newRect(tile, {.width = W, .height = H, .cornerRadius = std::floor(W / 20), .fill = kBlack});
    bg->alpha = 0.4;
    auto* creative = tree.newImage(tile, {.file = textOf(record, "image"), .base = base});
    if (!creative) {
        m_ctx.logger.warning(kChannel, "the house ad's creative ", textOf(record, "image"),
                             " does not load: no tile");
        tile->removeSelf();
        return nullptr;
    }
    auto* button = tree.newImage(tile, {.file = textOf(record, "button"), .base = base});
    std::optional<engine::Size> buttonSize;
    if (button) buttonSize = engine::Size{button->naturalWidth, button->naturalHeight};
    const auto fit = houseAdTileLayout(size, {creative->naturalWidth, creative->naturalHeight}, buttonSize);
    // One factor for both axes keeps the aspect. A 300 x 300 creative in a 192 x 240 tile fits at
    // 0.64, shrinks to 0.512 and shows about 154 units wide.
    creative->xScale = creative->yScale = fit.creativeScale;
    if (button && fit.buttonScale) {
        button->xScale = button->yScale = *fit.buttonScale;
        button->y = fit.buttonY;
    }
    const std::string title = textOf(record, "title");
    const std::string font = foundation::getFont(m_ctx.fonts.get());
    int titleSize = 0;
    if (m_ctx.fonts)
        titleSize = m_ctx.fonts->getOptimalSize(font, title, fit.titleMaxWidth, fit.titleMaxHeight);
    auto* text =
        tree.newText(tile, {.text = title, .font = font, .fontSize = static_cast<double>(titleSize)});
    text->y = fit.titleY;
    text->name = "title";
    // The record is captured by value: the one passed in is a local of buildList and is gone by
    // the time a touch arrives.
    tile->addTouchListener([this, record](const engine::TouchEvent& e) {
        return onItemTouch(e, [this, record] { openHouseAd(record); });
    });
    return tile;
}

// The bar is parked just above the top edge. With a screen origin of 0 its bottom is at -3 and its
// top at -53; the slide moves the whole group down by 50, so the bar then spans -3 to 47.
void LevelScene::buildHintBar() {
    auto& tree = m_ctx.engine.display();
    const double ox = m_ctx.engine.screenOriginX(), oy = m_ctx.engine.screenOriginY();
    m_hint = tree.newGroup(view());
    m_hint->name = "hint";
    const double x = m_ctx.screen.w / 2 - ox, bottom = oy - 3;
    auto* bar = tree.newRect(m_hint, {.x = x, .y = bottom, .width = 300, .height = 50, .fill = kBlack});
    bar->anchorY = 1;
    bar->name = "hintBar";
    auto* text =
        tree.newText(m_hint, {.text = kHint, .font = foundation::Fonts::kSystemFont, .fontSize = 20});
    text->anchorY = 1;
    text->name = "hintText";
    text->x = x;
    text->y = bottom - 15;
}

void LevelScene::buildBackArrow() {
    const double side = m_ctx.screen.h / 7;
    auto* arrow = m_ui.createIconButton(
        "arrow_left", "grey",
        [this](const engine::TouchEvent&) {
            playSelectionSound();
            storePosition();
            m_ctx.engine.scenes().gotoScene(kMenuScene);
        },
        side, side, false, false, true, view());
    // By its reported size, the shadow below the button included.
    const auto bounds = arrow->group->localBounds();
    arrow->group->x = 5 + bounds.width / 2;
    arrow->group->y = 5 + bounds.height / 2;
    arrow->group->name = "back";
}

// Thumbnails and tile share one m_itemTouches, which tells fingers apart by touch id. A finger
// that moves 12 units scrolls the list and presses nothing at its end; one that moves exactly 10
// still presses.
bool LevelScene::onItemTouch(const engine::TouchEvent& e, const std::function<void()>& press) {
    return m_itemTouches.onTouch(e, *m_list, press);
}

// scratchId must be set before the scene change, since the game screen picks its picture from it.
void LevelScene::choose(int pack) {
    m_game.scratchId = pack;
    storePosition();
    playSelectionSound();
    m_ctx.engine.scenes().gotoScene(kGameScene);
}

// Reads the live list, so it has to run before gotoScene on each way out.
void LevelScene::storePosition() {
    const auto at = m_list->contentPosition();
    m_ctx.userData->scrollPositionX = at.x;
    m_ctx.userData->scrollPositionY = at.y;
}

void LevelScene::openHouseAd(const nlohmann::json& record) {
    auto& native = m_ctx.native;
    auto* analytics = m_ctx.layers.analytics;
    std::string label = textOf(record, "package");
    // The contains test must come first: operator[] on a const JSON object may not be used with a
    // missing key. A package "a" with experiment "b" is reported as "a_b".
    if (record.contains("experiment") && record["experiment"].is_string())
        label += "_" + record["experiment"].get<std::string>();
    // Strings are copied into the closure because the gate may answer long after this call has
    // returned and its record is gone.
    auto complete = [&native, analytics, link = textOf(record, "link"), creative = textOf(record, "creative"),
                     label] {
        (void)native.openUrl(link);
        if (analytics) analytics->event("AdsHouse", creative, label, "ga_crosspromo");
    };
    // Only the JSON boolean true asks the gate; with null, a number or a string the link opens at
    // once.
    const auto useGate = m_ctx.state ? m_ctx.state->get("useParentGate") : nlohmann::json();
    if (useGate != true) {
        complete();
        return;
    }
    // Nothing opens a store page for a child without the grown-up's answer.
    ui::PopupWrapper* gate = nullptr;
    if (m_popups) {
        ui::PopupCallbacks callbacks;
        callbacks.completed = scope().guard(std::move(complete));
        gate = m_popups->newPopup(kGate, "parentGate", std::move(callbacks));
    }
    // Covers both a null popup manager and a popup that could not be made; in either case the link
    // is not opened.
    if (!gate) {
        m_ctx.logger.warning(kChannel, "no parental gate to ask: the house ad stays closed");
        return;
    }
    const auto& s = m_ctx.screen;
    if (auto* group = gate->show(kGateShare * s.w, kGateShare * s.h, s.centerX, s.centerY))
        view()->insert(*group);
}

// Only the Down phase counts, so one physical press is one step. Presses at 1000 and 1600 ms: the
// first shows the hint, the second is passed on. With the second at 2000 ms it is a first press
// again, consumed, and starts no new hint because the cycle runs until 2500.
bool LevelScene::onKey(const engine::KeyEvent& e) {
    if (e.keyName != "back" || e.phase != engine::KeyPhase::Down) return false;
    const auto answer = m_backPresses.press(m_ctx.engine.clock().nowMs());
    if (answer.startHint) startHintCycle();
    return answer.consumed;
}

// Both tweens start from the same now: down during 0 to 500 ms, still until 1000, back up by 1500.
// That total must match BackPresses::kHintCycleMs, or a new cycle could start while the old tweens
// still move the bar and their ids are overwritten.
void LevelScene::startHintCycle() {
    if (!m_hint) return;
    auto& transitions = m_ctx.engine.transitions();
    const double now = m_ctx.engine.clock().nowMs();
    m_hintOut = transitions.to(*m_hint, {.time = 500, .y = 50}, now);
    m_hintBack = transitions.to(*m_hint, {.time = 500, .delay = 1000, .y = 0}, now);
}

void LevelScene::playSelectionSound() {
    m_sounds.play(m_ctx.audio.get(), m_ctx.logger, kSelectionSound, kSoundChannel);
}

}  // namespace game
