/*
 * Opens the window with its renderer and drains SDL's event queue into the engine's
 * PlatformEvents. The other instance methods use the window and renderer unchecked, so an object
 * is handed out only when both exist. Each pollEvents call takes one snapshot of the sizes and
 * converts that batch's pointer positions with it, mouse and finger paths meeting in fromPixels.
 * The mouse-down and minimised flags outlive a call, because a press and its release, or a suspend
 * and its resume, often come in different batches.
 */
#include "engine/platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

std::unique_ptr<SdlPlatform> SdlPlatform::create(const std::string& title, int width, int height,
                                                 const Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.error("platform", std::string("no video: ") + SDL_GetError());
        return nullptr;
    }
    // Touches arrive as touches; SDL's mouse copies of them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction: a mouse press that also came as a finger would be pushed twice, under
    // two ids.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_Rect bounds;
    // When the bounds cannot be read, the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
        // Keep the window inside the desktop, with the content's proportions.
        double fit = std::min({1.0, bounds.w * 0.9 / width, bounds.h * 0.9 / height});
        // The 1.0 in the minimum means a window is never enlarged. With 2000 by 1000 usable, a
        // 1200 by 1800 request gives ratios 1.5 and 0.5, so it opens at 600 by 900.
        width = static_cast<int>(width * fit);
        height = static_cast<int>(height * fit);
    }
    // From here a failed return destroys p, and its destructor gives back the subsystems and any
    // window. The earlier return has no object, so a failed init is not undone there.
    std::unique_ptr<SdlPlatform> p(new SdlPlatform(log));
    p->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->m_window) {
        log.error("platform", std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    p->m_renderer = SdlRenderBackend::createForWindow(p->m_window, log);
    if (!p->m_renderer) return nullptr;
    return p;
}

SdlPlatform::~SdlPlatform() {
    // The renderer draws into the window, so it goes first; left to member destruction it would
    // outlive the window.
    m_renderer.reset();
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlPlatform::keyName(int code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return "back";
        case SDLK_BACKSPACE:
            return "deleteBack";
        case SDLK_RETURN:
            return "enter";
        case SDLK_SPACE:
            return "space";
        default:
            break;
    }
    // Other keys take SDL's name in lower case: the keypad's Enter is "keypad enter", not "enter".
    // A key SDL has no name for gives an empty string.
    std::string name = SDL_GetKeyName(code);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Takes off the bar, then undoes the scale. If a 400 wide screen is shown 800 wide from x 100,
// pixel 500 becomes 200 and pixel 60, on the bar, becomes -20.
Point WindowPixelMap::fromPixels(double x, double y) const {
    const ScreenFit fit = ScreenFit::of(screenWidth, screenHeight, pixelWidth, pixelHeight);
    return {(x - fit.x) * std::max(1, screenWidth) / fit.width,
            (y - fit.y) * std::max(1, screenHeight) / fit.height};
}

// In a window of 800 points and 1600 pixels, x 300 is pixel 600. The floor of 1 avoids dividing by
// a zero size.
Point WindowPixelMap::fromWindow(double x, double y) const {
    return fromPixels(x * pixelWidth / std::max(1, windowWidth), y * pixelHeight / std::max(1, windowHeight));
}

Point WindowPixelMap::fromNormalised(double x, double y) const {
    return fromPixels(x * pixelWidth, y * pixelHeight);
}

WindowPixelMap SdlPlatform::pixelMap() const {
    WindowPixelMap m;
    SDL_GetWindowSize(m_window, &m.windowWidth, &m.windowHeight);
    SDL_GetWindowSizeInPixels(m_window, &m.pixelWidth, &m.pixelHeight);
    m.screenWidth = m_renderer->outputWidth();
    m.screenHeight = m_renderer->outputHeight();
    return m;
}

void SdlPlatform::pushMouse(std::vector<PlatformEvent>& out, TouchPhase phase, Point at) {
    m_log.debug("platform", "mouse " + toString(phase) + " at " + std::to_string(std::lround(at.x)) + "," +
                                std::to_string(std::lround(at.y)) + " px of " +
                                std::to_string(m_renderer->outputWidth()) + "x" +
                                std::to_string(m_renderer->outputHeight()));
    // Id 0 belongs to the mouse.
    out.push_back(TouchInput{phase, at.x, at.y, 0, false});
}

void SdlPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    // Pumped first so the sizes read below already include any resize in this batch.
    SDL_PumpEvents();
    const WindowPixelMap map = pixelMap();
    SDL_Event e;
    bool showAgain = false;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back(QuitInput{});
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                m_mouseDown = true;
                pushMouse(out, TouchPhase::Began, map.fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION: {
                // Motion with no button held is hovering and makes no touch.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
                Point p = map.fromWindow(e.motion.x, e.motion.y);
                out.push_back(TouchInput{TouchPhase::Moved, p.x, p.y, 0, false});
                break;
            }
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not taken here is dropped, so the mouse never sends
                // Ended without a Began before it.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                    break;
                m_mouseDown = false;
                pushMouse(out, TouchPhase::Ended, map.fromWindow(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
                Point p = map.fromNormalised(e.tfinger.x, e.tfinger.y);
                // SDL may number a finger 0; adding 1 keeps it apart from the mouse.
                out.push_back(
                    TouchInput{phase, p.x, p.y, static_cast<int64_t>(e.tfinger.fingerId) + 1, false});
                break;
            }
            case SDL_KEYDOWN:
                // A held key gives one Down, not a stream of them.
                if (e.key.repeat) break;
                out.push_back(KeyEvent{keyName(e.key.keysym.sym), KeyPhase::Down});
                break;
            case SDL_KEYUP:
                out.push_back(KeyEvent{keyName(e.key.keysym.sym), KeyPhase::Up});
                break;
            case SDL_WINDOWEVENT:
                // The flag pairs the two events: SDL also sends SHOWN for a new window and
                // RESTORED after maximising, and neither may resume an app that was not suspended.
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_minimised) {
                    m_minimised = true;
                    out.push_back(SystemEvent{SystemEventType::ApplicationSuspend});
                } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                            e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                           m_minimised) {
                    m_minimised = false;
                    out.push_back(SystemEvent{SystemEventType::ApplicationResume});
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                           e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // The game's screen is the same: only the window shows it anew. A frame in
                    // which nothing moves is not drawn, so the last one is shown again here.
                    showAgain = true;
                }
                break;
            default:
                break;
        }
    }
    // Once per batch, however many size changes it held.
    if (showAgain) m_renderer->presentAgain();
}

void SdlPlatform::waitUntil(double nowMs, double dueMs) {
    // A late frame returns at once, and the test keeps a negative wait from becoming a huge
    // unsigned one. The fraction is cut: 16.7 ms asks for 16.
    if (dueMs > nowMs) SDL_Delay(static_cast<Uint32>(dueMs - nowMs));
}

}  // namespace engine
