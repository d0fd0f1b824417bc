/*
 * Runs the screen from its build to its hiding. The list has to exist before the tiles, as each is
 * made inside its content, and the common title fit is worked out before the first tile because
 * they all read it. Tiles are built and measured first and placed in a second pass. A tile's
 * touches pass through the shared touch helper to the press handler, while the back button and the
 * back keys both end in the same step back. Hiding drops the key listener and the list, and the
 * null list then tells a late tile touch to do nothing.
 */
#include "game/scenes/more_games_scene.hpp"

#include "engine/display/embossed_text.hpp"
#include "engine/display/image_object.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/util/extensions.hpp"
#include "game/scenes/menu_house_ad.hpp"
#include "game/scenes/more_games_layout.hpp"

namespace game {

namespace {

constexpr const char* kChannel = "MoreGamesScene";
constexpr engine::Color kBlack{0, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// A key that is absent or holds no text reads as empty, so a record without a title still gets its
// tile.
std::string textOf(const nlohmann::json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

using namespace more_games;

void MoreGamesScene::create(const nlohmann::json& params) {
    if (auto* analytics = m_ctx.layers.analytics) {
        // Asking a JSON value that is not an object for a key with a default throws, so the type
        // is checked first.
        const auto bait =
            params.is_object() ? params.value("baitPackageName", nlohmann::json()) : nlohmann::json();
        // No parameter: the facade's default label (the app's own package).
        analytics->event("CrossPromo", "PromoBait", bait.is_string() ? bait : nlohmann::json(), kTracker);
        analytics->scene(kName);
    }
    // One handle for the run, shared with the game screen: loading it at each entry would
    // either pile up sounds in the backend or cut the press that left the other screen.
    if (m_ctx.audio && !m_parts.game.navigationSound) {
        std::string why;
        m_parts.game.navigationSound =
            m_ctx.audio->loadSound(kNavigationSound, engine::BaseDir::Resource, &why);
        // A failed load leaves the shared handle unset: navigation is silent, and the next entry
        // to this screen tries again.
        if (!m_parts.game.navigationSound)
            m_ctx.logger.warning(kChannel, "cannot load the sound ", kNavigationSound, ": ", why);
    }
    buildHeaderAndList();
    buildTiles();
    // The listener captures this, so the subscription must not outlast the scene; hide resets it.
    m_keys = m_ctx.engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKey(e); });
}

void MoreGamesScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase == engine::ScenePhase::Did) m_ctx.engine.scenes().removeHidden();
}

void MoreGamesScene::hide(engine::ScenePhase phase) {
    // The cleanup belongs to Will alone; the Did that follows finds nothing left to do.
    if (phase != engine::ScenePhase::Will) return;
    m_keys.reset();
    // The pointers in m_tiles point into the list's content, so they are cleared together with it
    // and none is left dangling.
    if (m_list) m_list->removeSelf();
    m_list = nullptr;
    m_tiles.clear();
}

// A font named in the shared scene state wins over the default. Titles are measured and drawn with
// this same choice; if the two differed, the fitted size would be wrong.
std::string MoreGamesScene::font() const {
    const auto& st = m_ctx.engine.scenes().state();
    const auto f = st.is_object() ? st.value("font", nlohmann::json()) : nlohmann::json();
    return f.is_string() ? f.get<std::string>() : foundation::getFont(m_ctx.fonts.get());
}

void MoreGamesScene::buildHeaderAndList() {
    auto& tree = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    const auto& st = m_ctx.engine.scenes().state();
    // The background is optional: without a bgFile text, or when the picture does not load, the
    // header and list are built all the same.
    if (const auto bgFile = st.is_object() ? st.value("bgFile", nlohmann::json()) : nlohmann::json();
        bgFile.is_string()) {
        if (auto* bg = tree.newImage(view(), {.file = bgFile.get<std::string>(),
                                              .width = 570,
                                              .height = 360,
                                              .x = screen.w / 2,
                                              .y = screen.h / 2}))
            bg->name = "background";
    }

    // Covers y 48 to 53 while the header ends at 50, so 3 units show below the header.
    auto* shadow = tree.newRect(
        view(), {.x = 0, .y = kShadowTop, .width = screen.w, .height = kShadowHeight, .fill = kBlack});
    shadow->anchorX = shadow->anchorY = 0;
    shadow->name = "headerShadow";
    shadow->fillEffect = engine::FillEffect{
        .kind = engine::FillEffect::Kind::LinearWipe, .direction = {0, 1}, .smoothness = 1, .progress = 0.5};

    auto* header =
        tree.newRect(view(), {.width = screen.w,
                              .height = kHeaderHeight,
                              .fill = foundation::toColor(foundation::hexcolor(kHeaderColor, m_ctx.logger))});
    header->anchorX = header->anchorY = 0;
    header->name = "header";

    buildBackButton();

    // Centred on the configured content area, as the header's design was drawn for it.
    const double contentWidth = m_ctx.engine.contentWidth();
    auto* title = engine::newEmbossedText(tree, view(),
                                          {.text = "More Games",
                                           .x = contentWidth / 2,
                                           .y = kTitleCentreY,
                                           .font = font(),
                                           .fontSize = kTitleSize,
                                           .width = contentWidth,
                                           .align = "center",
                                           .fill = kWhite},
                                          {.highlight = kWhite, .shadow = kBlack});
    title->name = "title";
    m_title = title->handle();

    m_list = engine::newScrollView(view(), m_ctx.engine,
                                   {.left = 0,
                                    .top = kListTop,
                                    .width = screen.w,
                                    .height = screen.h - kListTop,
                                    .horizontalScrollDisabled = true,
                                    .hideBackground = true,
                                    .hideScrollBar = true,
                                    .bottomPadding = kListBottomPadding});
    m_list->name = "list";

    // Above the list, which the shadow overlaps by its top 3 units.
    shadow->toFront();
    // Each call puts its object above those raised before it: the header hides the shadow's first
    // 2 units, and the title and back button end up above the header.
    header->toFront();
    title->toFront();
    if (auto* back = backButton()) back->toFront();
}

void MoreGamesScene::buildBackButton() {
    // The same picture pressed and not: the button shows no pressed state.
    auto* back = m_ctx.engine.display().newImage(view(), {.file = kBackButton,
                                                          .width = kBackButtonSide,
                                                          .height = kBackButtonSide,
                                                          .x = kBackButtonInset,
                                                          .y = kBackButtonInset});
    if (!back) return;  // the image loader said why
    back->anchorX = back->anchorY = 0;
    back->name = "back";
    back->addTouchListener([this](const engine::TouchEvent& e) { return onBackButton(e); });
    m_back = back->handle();
}

// Looks the stored id up at each call instead of keeping a pointer. The result can be null, so
// callers check it.
engine::DisplayObject* MoreGamesScene::backButton() const {
    return m_ctx.engine.display().find(m_back);
}

engine::DisplayObject* MoreGamesScene::title() const {
    return m_ctx.engine.display().find(m_title);
}

void MoreGamesScene::buildTiles() {
    std::vector<nlohmann::json> records;
    // The ad layer fills the vector; without one it stays empty and the next check ends the build.
    if (m_parts.ads) m_parts.ads->showAllNativeAds(records, "HOUSE");
    if (records.empty()) {
        m_ctx.logger.debug(kChannel, "no house apps to list");
        return;
    }
    // On a screen 480 wide this is (480 - 40 - 60) / 4 = 95.
    const double tile = tileWidth(m_ctx.screen.w);
    // Fitted once from the longest title so that all tiles share one size. It must come before
    // buildTile, which reads m_fit.
    if (m_ctx.fonts) m_fit = m_ctx.fonts->calculateOptimalFontSize(longestTitleBytes(records), tile, font());
    std::vector<engine::Size> sizes;
    for (const auto& record : records) {
        if (!record.is_object()) {
            m_ctx.logger.warning(kChannel, "a house app that is not a record is left out: ", record.dump());
            // A skipped record enters neither sizes nor m_tiles, so the same index means the same
            // tile in both and the row shows no hole.
            continue;
        }
        auto* group = buildTile(record, tile);
        // Measured on the group, not the card, so a title wider than the card counts towards the
        // tile's width.
        const auto bounds = group->localBounds();
        sizes.push_back({bounds.width, bounds.height});
        m_tiles.push_back(group);
    }
    // Placing waits for all the sizes, since a tile's x depends on the widths before it in its
    // row.
    const auto at = placeTiles(sizes);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->x = at[i].x;
        m_tiles[i]->y = at[i].y;
    }
}

engine::Group* MoreGamesScene::buildTile(const nlohmann::json& record, double tile) {
    auto& tree = m_ctx.engine.display();
    const double lineHeight = m_fit ? m_fit->height : 0;
    auto* group = tree.newGroup(&m_list->content());
    group->name = "tile";
    // For a tile of 95 and a title line of 20 the card is 10 + 75 + 5 + 20 + 6 = 116 high. Without
    // a fit the line counts as 0 and the card is 96.
    auto* card = tree.newRect(group, {.width = tile,
                                      .height = backgroundHeight(tile, lineHeight),
                                      .cornerRadius = kCornerRadius,
                                      .fill = kBlack});
    card->anchorX = card->anchorY = 0;
    card->alpha = kTileAlpha;
    card->name = "card";
    if (auto* picture = tree.newImage(group, {.file = textOf(record, "image"),
                                              .base = houseAdBase(record, m_ctx.logger),
                                              .width = pictureSide(tile),
                                              .height = pictureSide(tile),
                                              .x = kPictureInset,
                                              .y = kPictureInset})) {
        picture->anchorX = picture->anchorY = 0;
        picture->name = "picture";
    }
    auto* title = engine::newEmbossedText(tree, group,
                                          {.text = textOf(record, "title"),
                                           .x = tile / 2,
                                           .y = titleTop(tile),
                                           .font = font(),
                                           .fontSize = m_fit ? static_cast<double>(m_fit->size) : 0,
                                           .align = "center",
                                           .fill = kWhite},
                                          {.highlight = kWhite, .shadow = kBlack});
    // Only the vertical anchor changes: x still marks the title's centre, while y now marks its
    // top edge.
    title->anchorY = 0;
    title->name = "title";
    // The listener keeps its own copy of the record, because the vector it came from ends with
    // buildTiles; the inner callback borrows that copy. Once the list is gone, touches are
    // swallowed.
    group->addTouchListener([this, record](const engine::TouchEvent& e) {
        return m_list ? m_itemTouches.onTouch(e, *m_list, [this, &record] { press(record); }) : true;
    });
    return group;
}

void MoreGamesScene::press(const nlohmann::json& record) {
    playNavigationSound();
    const std::string link = textOf(record, "link");
    auto& native = m_ctx.native;
    auto& logger = m_ctx.logger;
    if (m_ctx.device.oniOS) {
        // No report here: the grown-up's answer decides, and the gate keeps the step after the
        // screen has gone, so it holds nothing of the screen.
        if (!m_parts.parentLock) {
            logger.warning(kChannel, "no window gate to ask: the store page stays closed");
            return;
        }
        // Stored before the gate is opened, so that a right answer finds this tile's link; it
        // replaces the step left by an earlier press.
        m_parts.parentLock->parentLockCallback = [&native, &logger, link] {
            if (!native.openUrl(link)) logger.warning(kChannel, "the store page did not open: ", link);
        };
        m_parts.parentLock->create();
        return;
    }
    // Reported before the link is resolved, so a press counts even when no page opens.
    if (auto* analytics = m_ctx.layers.analytics)
        analytics->event("CrossPromo", "PromoClicked", textOf(record, "package"), kTracker);
    // Only this path rewrites the link; the gated one above opens it as delivered.
    const auto url = menu::googlePlayWebLink(link, m_parts.hosts);
    if (!url) {
        logger.warning(kChannel, "no web store host for ", link, ": nothing opens");
        return;
    }
    if (!native.openUrl(*url)) logger.warning(kChannel, "the store page did not open: ", *url);
}

bool MoreGamesScene::onBackButton(const engine::TouchEvent& e) {
    auto* back = backButton();
    if (!back) return false;
    auto& touch = m_ctx.engine.touch();
    if (e.phase == engine::TouchPhase::Began) {
        // Focus is taken per touch id, so the end of this finger's touch comes back here even from
        // outside the button, and a release that did not begin on the button is ignored.
        touch.setFocus(back, e.id);
    } else if (e.phase == engine::TouchPhase::Ended && touch.focus(e.id) == back) {
        // Focus is given up wherever the finger lifts, and before goBack starts to leave the
        // scene.
        touch.setFocus(nullptr, e.id);
        // Released on the button: a finger that slid off it has changed its mind.
        if (back->localBounds().contains(back->contentToLocal({e.x, e.y}))) {
            playNavigationSound();
            goBack();
        }
    }
    return true;
}

bool MoreGamesScene::onKey(const engine::KeyEvent& e) {
    if (e.keyName != "back" && e.keyName != "deleteBack") return false;
    // Holding the key does nothing; its release goes back.
    if (e.phase != engine::KeyPhase::Up) return false;
    // Unlike the button, the key goes back without the navigation sound.
    goBack();
    return true;
}

void MoreGamesScene::goBack() {
    const std::string previous = m_ctx.engine.scenes().getSceneName("previous");
    if (previous.empty()) {
        m_ctx.logger.warning(kChannel, "no previous scene to go back to");
        return;
    }
    // Nothing is torn down here; the key listener and the list go when hide runs.
    m_ctx.engine.scenes().gotoScene(previous);
}

// Does nothing without an audio layer or a loaded handle. The result of play is dropped on
// purpose, so a sound that cannot start does not hold up the press or the way back.
void MoreGamesScene::playNavigationSound() {
    // Played directly, whatever the sound switch says.
    if (!m_ctx.audio || !m_parts.game.navigationSound) return;
    (void)m_ctx.audio->play(m_parts.game.navigationSound,
                            {.channel = m_ctx.audio->findFreeChannel(kFirstSoundChannel)});
}

}  // namespace game
