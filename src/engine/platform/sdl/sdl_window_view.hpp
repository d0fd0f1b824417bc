// The desktop window as a view of the posed device's screen. Frames are drawn into a texture of
// the device's screen size, which the window shows scaled to fit, centred, with black bars: a
// window the user resizes, maximises or restores shows the same screen, bigger or smaller, and
// the game never sees a change of its screen. The device's screen changes size only when the
// device says so (a script's resize line), and the last frame can be shown again at any time
// (the window was resized or uncovered) without drawing it anew.
//
// The fit is whole output pixels, and the mouse maps through the same rectangle (see
// WindowPixelMap), so a click lands on what it points at.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Where a screen of screenWidth by screenHeight pixels shows in an output of outputWidth by
// outputHeight pixels: as large as fits, centred. Never empty.
struct ScreenFit {
    int x = 0, y = 0, width = 1, height = 1;
    static ScreenFit of(int screenWidth, int screenHeight, int outputWidth, int outputHeight);
};

class SdlWindowView {
  public:
    SdlWindowView(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~SdlWindowView();
    SdlWindowView(const SdlWindowView&) = delete;
    SdlWindowView& operator=(const SdlWindowView&) = delete;

    // A screen of the given size, blank; false (with SDL's reason) when it cannot be made, and
    // the screen held before stays.
    bool setScreenSize(int width, int height);
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }

    // Draws go to the screen from here until present().
    void beginDraw();
    // The screen's pixels as ARGB8888 rows of `pitch` bytes, while drawing.
    bool readScreen(void* pixels, int pitch);
    // Shows the screen fitted into the window, as it stands.
    void present();

  private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_screen = nullptr;
    int m_width = 0, m_height = 0;
};

}  // namespace engine
