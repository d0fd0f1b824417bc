// Downloaded pictures are checked before they are kept: the use's pixel cap from the header,
// then a whole decode off the frame thread, answered from the completion queue and only to an
// owner that is still there.
#include "engine/display/picture_check.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"
#include "support/files.hpp"
#include "support/png_bytes.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::readAll;

// A header that claims the size, and no picture behind it.
std::string pngClaiming(uint32_t width, uint32_t height) {
    // Signature, then an IHDR chunk of 13 data bytes: two 4-byte sizes and the five bytes after
    // them. Those five hold zero bytes, so the length is given: built from the literal alone, the
    // string would stop after two. The 64 zeros stand where a real file has its checksum and image
    // data.
    return std::string("\x89PNG\r\n\x1a\n", 8) + testing_support::pngBe32(13) + "IHDR" +
           testing_support::pngBe32(width) + testing_support::pngBe32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + std::string(64, '\0');
}

// Fills the picture with one colour. It returns void because the ASSERT macros need that, and a
// failed one leaves only this helper: the calling test goes on.
void writePng(const fs::path& file, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 20, 200, 90, 255));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

class PictureCheckTest : public ::testing::Test {
  protected:
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is handed to a check. Binary mode keeps the line ends inside the PNG signature as they
    // are.
    fs::path file(const std::string& name, const std::string& bytes) {
        const fs::path p = fx.dataDir() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The answer of one check, after frames until it comes (at most 5 s).
    std::optional<std::pair<bool, std::string>> answerOf(PictureChecker& by, const fs::path& p,
                                                         PictureUse use, LifetimeToken asker) {
        std::optional<std::pair<bool, std::string>> got;
        by.check(p, use, asker, [&](bool ok, const std::string& why) { got = {ok, why}; });
        // Even a refusal that needs no decode, such as a missing file, has to wait for a later
        // frame.
        EXPECT_FALSE(got) << "answered inside check()";
        // Stops early once the asker is gone, since no answer would come to it then.
        for (int i = 0; i < 5000 && !got && asker.alive(); ++i) {
            fx.frame();
            if (!got) SDL_Delay(1);
        }
        return got;
    }

    // Declared first, so it is destroyed last: the checker below uses its completion queue and
    // renderer until its own destructor has run.
    testing_support::EngineFixture fx;
    // Alive for the whole test, so a check asked with its token is one whose answer is due.
    Lifetime owner;
    PictureChecker checker{fx.engine().completions(), fx.engine().platform().renderer().decodeCheck()};
};

TEST_F(PictureCheckTest, APictureIsKeptOnlyWithinItsUsesCapAndWhenItDecodes) {
    writePng(fx.dataDir() / "small.png", 3, 2);
    writePng(fx.dataDir() / "icon.png", 1024, 1024);
    writePng(fx.dataDir() / "wide.png", 1025, 4);
    writePng(fx.dataDir() / "screen.png", 4096, 4096);
    // Read back so that half of a good file can serve as the picture cut short.
    const std::string small = readAll(fx.dataDir() / "small.png");
    struct Case {
        std::string name;
        fs::path file;
        PictureUse use;
        const char* refusal;  // the start of the reason; null: kept
    };
    // The same file appears under both uses to show that the cap belongs to the use: 1025 by 4 is
    // one pixel too wide for an icon (1024) and well inside a full screen (4096). The claimed 8192
    // square has no image data, so the size it is refused for can only come from the header, while
    // the claimed 4 by 4 passes the cap and fails at the decode.
    const Case cases[] = {
        {"small", fx.dataDir() / "small.png", kIconPicture, nullptr},
        {"icon at the cap", fx.dataDir() / "icon.png", kIconPicture, nullptr},
        {"one pixel wider than an icon", fx.dataDir() / "wide.png", kIconPicture,
         "it claims 1025 by 4 pixels, more than an icon or tile may have (1024 by 1024)"},
        {"the same as a full-screen picture", fx.dataDir() / "wide.png", kFullScreenPicture, nullptr},
        {"full screen at its cap", fx.dataDir() / "screen.png", kFullScreenPicture, nullptr},
        {"full screen as an icon", fx.dataDir() / "screen.png", kIconPicture,
         "it claims 4096 by 4096 pixels"},
        {"a tiny file claiming 8192 square", file("huge.png", pngClaiming(8192, 8192)), kFullScreenPicture,
         "it claims 8192 by 8192 pixels, more than a full-screen picture may have (4096 by 4096)"},
        {"taller than a full-screen picture", file("tall.png", pngClaiming(16, 4097)), kFullScreenPicture,
         "it claims 16 by 4097 pixels"},
        {"an error page served as a picture", file("page.png", "<html><body>Not here</body></html>"),
         kIconPicture, "it is not a PNG or JPEG image"},
        {"a picture cut short", file("cut.png", small.substr(0, small.size() / 2)), kIconPicture,
         "it does not decode"},
        {"a good header over nothing", file("empty.png", pngClaiming(4, 4)), kIconPicture,
         "it does not decode"},
        {"missing", fx.dataDir() / "none.png", kIconPicture, "it is not there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = answerOf(checker, c.file, c.use, owner.token());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.refusal == nullptr) << got->second;
        if (c.refusal) {
            // rfind with position 0 can match only at the start, so this asks whether the reason
            // begins with the expected words; a case may give just the first part of a long
            // reason.
            EXPECT_EQ(got->second.rfind(c.refusal, 0), 0u) << got->second;
        }
    }
    EXPECT_EQ(readPictureHeader(fx.dataDir() / "icon.png", kIconPicture, nullptr)->width, 1024);
}

TEST_F(PictureCheckTest, AnOwnerThatWentOrACheckerThatWentHearsNothing) {
    writePng(fx.dataDir() / "a.png", 512, 512);
    int answers = 0;
    {
        Lifetime gone;
        // Nothing runs a frame inside this block, so the token is dead before either answer could
        // be delivered, for the good file and the missing one alike.
        checker.check(fx.dataDir() / "a.png", kIconPicture, gone.token(),
                      [&](bool, const std::string&) { ++answers; });
        checker.check(fx.dataDir() / "missing.png", kIconPicture, gone.token(),
                      [&](bool, const std::string&) { ++answers; });
    }
    {
        PictureChecker shortLived(fx.engine().completions(), fx.engine().platform().renderer().decodeCheck());
        // The owner outlives this checker, so only the checker's own end can keep this answer
        // back.
        shortLived.check(fx.dataDir() / "a.png", kIconPicture, owner.token(),
                         [&](bool, const std::string&) { ++answers; });
    }  // joins its thread; its answer, queued or not, is dropped
    // Waits up to a second for the work to finish and only then runs frames. The other way round,
    // a count of zero could just mean that the answers had not been queued yet.
    for (int i = 0; i < 200 && checker.runningCount() > 0; ++i) SDL_Delay(5);
    for (int i = 0; i < 3; ++i) fx.frame();
    EXPECT_EQ(answers, 0);

    // Without a decoder nothing can vouch for a file.
    PictureChecker blind(fx.engine().completions(), {});
    // The same file is within the icon cap and there to be read, so the refusal comes from the
    // empty decoder. It still arrives as an answer, not as silence.
    const auto got = answerOf(blind, fx.dataDir() / "a.png", kIconPicture, owner.token());
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->first);
}

TEST_F(PictureCheckTest, ManyChecksQueueOnOneThreadAndAnswerInTurn) {
    writePng(fx.dataDir() / "a.png", 64, 64);
    auto threads = [] {
        std::size_t n = 0;
        // Linux lists one entry here for each thread of the process.
        for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
        return n;
    };
    const std::size_t before = threads();
    std::vector<int> answered;
    for (int i = 0; i < 64; ++i)
        checker.check(fx.dataDir() / "a.png", kIconPicture, owner.token(),
                      [&answered, i](bool ok, const std::string&) {
                          // A refused picture adds nothing, so it would show up below as a count
                          // short of 64.
                          if (ok) answered.push_back(i);
                      });
    // Counted straight after the 64 calls and before any frame, with room for the one thread the
    // checker may have started.
    EXPECT_LE(threads(), before + 1) << "a catalogue naming many pictures makes a queue, not threads";
    for (int i = 0; i < 5000 && answered.size() < 64; ++i) {
        fx.frame();
        SDL_Delay(1);
    }
    ASSERT_EQ(answered.size(), 64u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(answered[static_cast<size_t>(i)], i);
    EXPECT_EQ(checker.runningCount(), 0u);
}

}  // namespace
}  // namespace engine
