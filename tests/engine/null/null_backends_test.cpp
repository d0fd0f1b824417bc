// The null backends take every call without SDL: the renderer sizes images from their headers
// and text from its length and draws nothing; the audio completes each play in the next frame.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/null/null_audio.hpp"
#include "engine/platform/null/null_render_backend.hpp"
#include "support/engine_fixture.hpp"
#include "support/png_bytes.hpp"
#include "support/wav_fixture.hpp"

namespace engine {
namespace {

using testing_support::NullEngineFixture;

// Checks that the null renderer and the null audio give callers believable results with no window,
// pixels or sound device behind them. The renderer tests load, measure and count through
// NullRenderBackend directly, and one lets the engine draw its display tree onto it. The audio
// tests start plays, run a frame of the fixture's engine and then read the completions gathered in
// `done`. Sizes and durations follow from the inputs, so the expected values can be worked out by
// hand.
TEST(NullRenderBackend, ImagesHaveTheirHeaderSizeAndOtherFilesDoNotDecode) {
    NullEngineFixture fx;
    NullRenderBackend r(64, 48, fx.log());
    const auto png = fx.dataDir() / "claims.png";
    // Just the signature and an IHDR chunk of 13 data bytes (4 for the width 37, 4 for the height
    // 19, 5 more), with zero in place of the checksum and no pixel data. The explicit lengths
    // matter: without the 5, the string would end at its first zero byte.
    std::ofstream(png, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8) + testing_support::pngBe32(13) + "IHDR" +
               testing_support::pngBe32(37) + testing_support::pngBe32(19) +
               std::string("\x08\x06\x00\x00\x00", 5) + testing_support::pngBe32(0);
    const auto text = fx.dataDir() / "notes.png";
    std::ofstream(text) << "no picture here";

    auto bitmap = r.decodeImage(png);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 37);
    EXPECT_EQ(bitmap->height(), 19);
    ASSERT_TRUE(r.imageSize(png));
    EXPECT_EQ(r.imageSize(png)->width, 37);
    Texture loaded = r.loadTexture(png);
    EXPECT_EQ(loaded.width(), 37);
    EXPECT_EQ(loaded.height(), 19);

    // Counted after the good loads, so that only the three failing calls below are measured.
    // Together they log two lines, not three.
    const size_t before = fx.logLines().size();
    EXPECT_FALSE(r.decodeImage(text));
    EXPECT_FALSE(r.imageSize(text));
    EXPECT_FALSE(r.loadTexture(text));
    ASSERT_EQ(fx.logLines().size(), before + 2);
    EXPECT_EQ(fx.logLines().back().channel, "render");
    EXPECT_NE(fx.logLines().back().message.find("notes.png"), std::string::npos);
}

TEST(NullRenderBackend, TextMeasuresHalfItsSizePerCharacterAndOneSizeALine) {
    NullRenderBackend r(64, 48, Log{});
    struct Case {
        const char* text;
        double wrapWidth;
        double width, height;
    };
    const std::vector<Case> cases = {
        {"abcd", 0, 20, 10},
        {"ab\nabcdef", 0, 30, 20},
        {"\xC3\xA9t\xC3\xA9", 0, 15, 10},  // three characters in five bytes
        {"abcdef", 12, 12, 30},            // 30 wide broken into three lines of 12
        {"", 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Size s = r.measureText(c.text, {.size = 10, .wrapWidth = c.wrapWidth});
        EXPECT_DOUBLE_EQ(s.width, c.width);
        EXPECT_DOUBLE_EQ(s.height, c.height);
    }
    // The last argument scales the texture: 20 by 10 units become 40 by 20 pixels.
    Texture t = r.renderText("abcd", {.size = 10}, 2);
    EXPECT_EQ(t.width(), 40);
    EXPECT_EQ(t.height(), 20);
}

TEST(NullRenderBackend, TexturesAreCountedUntilReleasedAndNothingIsWritten) {
    NullEngineFixture fx;
    NullRenderBackend r(64, 48, fx.log());
    {
        Texture a = r.createTexture(Bitmap(4, 4));
        Texture b = r.createStreamingTexture(8, 2, PixelLayout::Bgra);
        EXPECT_TRUE(a && b);
        EXPECT_NE(a.id(), b.id());
        EXPECT_EQ(r.liveTextureCount(), 2u);
        // An empty bitmap gives an empty texture, which does not enter the count: one reset later
        // a single live texture is left.
        EXPECT_FALSE(r.createTexture(Bitmap()));
        a.reset();
        EXPECT_EQ(r.liveTextureCount(), 1u);
    }
    EXPECT_EQ(r.liveTextureCount(), 0u);
    r.resizeOutput(100, 30);
    EXPECT_EQ(r.outputWidth(), 100);
    EXPECT_EQ(r.outputHeight(), 30);
    EXPECT_FALSE(r.savePng(fx.dataDir() / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(fx.dataDir() / "shot.png"));
}

TEST(NullRenderBackend, TheEngineDrawsItsTreeOntoIt) {
    NullEngineFixture fx;
    // The cast holds because the fixture's engine runs on the null backends.
    auto& r = static_cast<NullRenderBackend&>(fx.engine().platform().renderer());
    fx.engine().display().newRect(nullptr, {.x = 10, .y = 10, .width = 20, .height = 20});
    fx.engine().draw();
    EXPECT_EQ(r.frameCount(), 1);
    EXPECT_EQ(r.trianglesAsked(), 2);  // one quad
}

struct NullAudioTest : ::testing::Test {
    // Must stay ahead of `audio`, which is built from this engine's loop and storage and has to be
    // destroyed before them.
    NullEngineFixture fx;
    NullAudio audio{fx.engine().loop(), fx.engine().storage()};
    std::vector<AudioCompletion> done;
    AudioCallback note() {
        return [this](const AudioCompletion& c) { done.push_back(c); };
    }
};

TEST_F(NullAudioTest, APlayCompletesInTheNextFrameNeverInsideTheCall) {
    // 4410 mono samples at 22050 a second last 0.2 s, the 200 ms expected below.
    auto sound = audio.loadSamples("beep", std::vector<int16_t>(4410, 0), 22050, 1);
    ASSERT_TRUE(sound);
    EXPECT_DOUBLE_EQ(audio.duration(sound), 200);
    audio.reserveChannels(2);
    // With channels 1 and 2 reserved, the automatic choice starts at 3. A loop count of -1 does
    // not hold the completion back.
    EXPECT_EQ(audio.play(sound, {.loops = -1, .onComplete = note()}), 3);
    EXPECT_FALSE(audio.isChannelActive(3));
    EXPECT_TRUE(done.empty());
    fx.frame();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].channel, 3);
    EXPECT_TRUE(done[0].completed);
    EXPECT_EQ(done[0].sound, sound);
}

TEST_F(NullAudioTest, FilesLoadAsEveryBackendLoadsThemAndWhatCannotPlayCompletesFalse) {
    testing_support::writeWav(fx.dataDir() / "documents" / "tone.wav", 250);
    testing_support::writeWav(fx.dataDir() / "documents" / "mute.wav", {.channels = 0});
    auto tone = audio.loadSound("tone.wav", BaseDir::Documents);
    ASSERT_TRUE(tone);
    EXPECT_DOUBLE_EQ(audio.duration(tone), 250);
    EXPECT_EQ(audio.pathOf(tone), "tone.wav");

    std::string why;
    EXPECT_FALSE(audio.loadSound("gone.wav", BaseDir::Documents, &why));
    EXPECT_EQ(why, "no such file");
    // Cleared so that the check below sees the reason given for `mute.wav` and not the previous
    // one.
    why.clear();
    EXPECT_FALSE(audio.loadStream("mute.wav", BaseDir::Documents, &why));
    EXPECT_FALSE(why.empty());

    // A play that cannot start returns channel 0 but still reports to its callback, with
    // `completed` false. The three reasons are an empty handle, a channel past the default count
    // and a disposed sound.
    EXPECT_EQ(audio.play(SoundHandle{}, {.onComplete = note()}), 0);
    EXPECT_EQ(audio.play(tone, {.channel = Audio::kDefaultChannels + 1, .onComplete = note()}), 0);
    audio.dispose(tone);
    EXPECT_EQ(audio.play(tone, {.onComplete = note()}), 0);
    fx.frame();
    ASSERT_EQ(done.size(), 3u);
    for (const auto& c : done) EXPECT_FALSE(c.completed);
}

}  // namespace
}  // namespace engine
