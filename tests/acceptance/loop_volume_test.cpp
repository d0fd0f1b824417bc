// The scratching loop is turned down and nothing else is, read from the runner's --audio-log: a
// press of the restart button, a pop of a rising reward and a stroke, in every order, each as
// soon as the game allows after the one before (a pop needs a completed picture, which a stroke
// cannot scratch; the buttons are away for four seconds after a completion), so they share and
// take over each other's channels. The loop always plays at 0.3, every other sound at 1.0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "audio_log_volumes.hpp"
#include "game/scenes/game_screen_rig.hpp"

namespace {

using engine::TouchPhase;
using game::GameScene;
using game::screen_testing::GameScreenRig;
using nlohmann::json;

using testing_support::kFrame;

enum class Act { Button, Pop, Stroke };

using testing_support::readLines;

class Sequence {
  public:
    explicit Sequence(GameScreenRig& r) : m_r(r) {}

    void run(Act act) {
        switch (act) {
            case Act::Stroke:
                stroke();
                break;
            case Act::Pop:
                pop();
                break;
            case Act::Button:
                button();
                break;
        }
        m_r.g->advance(60);
    }
    void liftFinger() {
        if (!m_fingerDown) return;
        m_r.touch(TouchPhase::Ended, 420, 200, 1);
        m_r.g->advance(kFrame);
        m_fingerDown = false;
    }

  private:
    void stroke() {
        // Only an unfinished picture is scratched: returning to the app restarts it, silently.
        if (m_r.manager().completed()) {
            m_r.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
            m_r.g->advance(kFrame);
        }
        m_r.touch(TouchPhase::Began, 300, 200, 1);
        m_r.g->advance(kFrame);
        m_r.touch(TouchPhase::Moved, 420, 200, 1);
        m_r.g->advance(kFrame);
        ASSERT_TRUE(m_r.manager().scratchLoopPlaying());
        m_fingerDown = true;
    }
    void pop() {
        if (!m_r.manager().completed()) {
            // The completion would stop the loop anyway; its taps use the stroke's finger.
            liftFinger();
            m_completedAt = m_r.complete();
        }
        auto& kit = m_r.manager().particles();
        for (int wait = 0; wait < 200; ++wait) {
            for (auto id : kit.liveParticles())
                if (auto* img = kit.particleImage(id);
                    img && img->name == "reward3.png" && img->y > 60 && img->y < 300) {
                    m_r.tapNow(img->x, img->y, 3);
                    return;
                }
            m_r.g->advance(kFrame);
        }
        ADD_FAILURE() << "no reward rose to pop";
    }
    void button() {
        // After a completion the buttons come back at 4000 ms and take touches as they fade in.
        if (m_r.manager().completed()) m_r.runUntil(m_completedAt + 4000 + 2 * kFrame);
        auto* restart = m_r.scene()->button(GameScene::Button::Restart);
        m_r.tapNow(restart->x, restart->y, 2);
    }

    GameScreenRig& m_r;
    bool m_fingerDown = false;
    double m_completedAt = 0;
};

TEST(LoopVolume, TheLoopAloneIsTurnedDownInEveryOrderOfPressPopAndStroke) {
    std::array<Act, 3> order{Act::Button, Act::Pop, Act::Stroke};
    std::sort(order.begin(), order.end());
    int loopsOffChannel3 = 0, othersOnLoopChannels = 0;
    do {
        SCOPED_TRACE(static_cast<int>(order[0]) * 100 + static_cast<int>(order[1]) * 10 +
                     static_cast<int>(order[2]));
        GameScreenRig r;
        ASSERT_TRUE(r.g);
        r.open(1);
        Sequence s(r);
        for (Act a : order) s.run(a);
        r.g->advance(300);
        s.liftFinger();
        r.g->advance(500);
        r.h.quit();

        std::vector<int> loopChannels;
        int loops = 0, pops = 0, presses = 0;
        for (const auto& [play, volume] :
             testing_support::playsWithVolume(readLines(r.h.dataDir() / "audio.jsonl"))) {
            const std::string path = play.value("path", "");
            const int channel = play.value("channel", 0);
            if (testing_support::isScratchLoop(path)) {
                ++loops;
                EXPECT_DOUBLE_EQ(volume, 0.3) << play;
                if (channel != 3) ++loopsOffChannel3;
                loopChannels.push_back(channel);
            } else {
                EXPECT_DOUBLE_EQ(volume, 1.0) << play;
                if (std::find(loopChannels.begin(), loopChannels.end(), channel) != loopChannels.end())
                    ++othersOnLoopChannels;
                pops += path == "Resource/Images/Particles/pop1.mp3";
                presses += path == "Resource/Sounds/navigation.mp3";
            }
        }
        EXPECT_GE(loops, 1);
        EXPECT_GE(pops, 1);
        EXPECT_GE(presses, 1);
    } while (std::next_permutation(order.begin(), order.end()));
    // The orders reach both faults the loop's volume could cause: a loop on another channel
    // than the usual one, and other sounds on a channel a loop has had.
    EXPECT_GT(loopsOffChannel3, 0);
    EXPECT_GT(othersOnLoopChannels, 0);
}

}  // namespace
