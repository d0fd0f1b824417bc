/*
 * Checks two implementations of the native services: the recording one used without a screen, and
 * the desktop one's choice of links it will open. The recording one notes its calls as JSON in
 * order and posts alert answers to a task queue, so a callback runs when the queue is drained and
 * not inside showAlert. The desktop part is a table of links put to a single yes-or-no function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/headless/recording_native_services.hpp"
#include "engine/platform/sdl/desktop_native_services.hpp"

namespace engine {
namespace {

using nlohmann::json;

TEST(RecordingNativeServicesTest, AlertAnswersArriveOnlyWhenTheQueueDrains) {
    TaskQueue tasks;
    RecordingNativeServices native(tasks);
    // Prepared answers are used up first in, first out. The third alert finds none left and gets
    // 1, as does the one opened from its callback, which gives 2, 0, 1 and, after a second drain,
    // another 1.
    native.pushAlertAnswer(2);
    native.pushAlertAnswer(0);

    std::vector<int> answers;
    auto remember = [&](int index) { answers.push_back(index); };
    native.showAlert({.title = "Rate", .message = "Like it?", .buttons = {"Later", "Yes"}}, remember);
    native.showAlert({.title = "Gate", .message = "3 + 4?", .buttons = {"6", "7"}}, remember);
    // An alert opened from an answer is answered on the next drain, not inside this one.
    native.showAlert({.title = "Error", .message = "Sorry"}, [&](int index) {
        answers.push_back(index);
        native.showAlert({.title = "Again"}, remember);
    });
    EXPECT_TRUE(answers.empty());

    tasks.drain();
    EXPECT_EQ(answers, (std::vector<int>{2, 0, 1}));
    tasks.drain();
    EXPECT_EQ(answers, (std::vector<int>{2, 0, 1, 1}));
    EXPECT_TRUE(tasks.empty());
}

TEST(RecordingNativeServicesTest, RecordListsEveryCallInOrder) {
    TaskQueue tasks;
    int captures = 0;
    // The function passed in supplies the path of each capture; counting its calls makes shot-1
    // proof that it ran once for one capture.
    RecordingNativeServices native(tasks, [&] { return "/tmp/shot-" + std::to_string(++captures) + ".png"; });

    native.setStatusBarHidden(true);
    native.setImmersiveSticky();
    native.showAlert({.title = "Hi", .message = "There", .buttons = {"OK", "Cancel"}}, nullptr);
    EXPECT_TRUE(native.openUrl("https://example.com/app"));
    // The preset result changes what openUrl returns, not what is noted: the refused link still
    // appears in the record below.
    native.setOpenUrlResult(false);
    EXPECT_FALSE(native.openUrl("market://details?id=x"));
    EXPECT_EQ(native.captureScreen(), "/tmp/shot-1.png");
    native.setStatusBarHidden(false);

    // In these braces a list of pairs that start with a string becomes an object, while a list of
    // plain strings such as the buttons becomes an array.
    const std::vector<json> expected = {
        {{"op", "statusBar"}, {"hidden", true}},
        {{"op", "immersive"}},
        {{"op", "alert"}, {"title", "Hi"}, {"message", "There"}, {"buttons", {"OK", "Cancel"}}},
        {{"op", "openUrl"}, {"url", "https://example.com/app"}},
        {{"op", "openUrl"}, {"url", "market://details?id=x"}},
        {{"op", "capture"}, {"path", "/tmp/shot-1.png"}},
        {{"op", "statusBar"}, {"hidden", false}},
    };
    EXPECT_EQ(native.record(), expected);

    // An alert without a callback still counts as shown; it just posts nothing.
    EXPECT_TRUE(tasks.empty());

    // Without a capture function the path is empty, yet the call is still recorded.
    RecordingNativeServices blind(tasks);
    EXPECT_EQ(blind.captureScreen(), "");
    EXPECT_EQ(blind.record().back(), (json{{"op", "capture"}, {"path", ""}}));
}

TEST(DesktopNativeServicesTest, OnlyPlainWebAndMailLinksAreOpenable) {
    struct Case {
        std::string url;
        bool openable;
    };
    // The scheme may be in any case, but spaces, control characters and a leading dash are
    // refused, and a web link needs a host right after the two slashes. The explicit length of 21
    // takes in the 20 visible characters and the zero byte after them, which a plain literal would
    // lose.
    const std::vector<Case> cases = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"mailto:help@example.com?subject=Hello%20there", true},
        {"", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://example.com/\n--option", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/a b", false},
        {"https://example.com/\x7f", false},
        {"market://details?id=com.example.game", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"https:", false},
        {"https://", false},
        {"https:///path", false},
        {"https:example.com", false},
        {"mailto:", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.openable) << '"' << c.url << '"';
}

}  // namespace
}  // namespace engine
