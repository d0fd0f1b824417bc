// The popup gate: over many seeds it always asks a sum in its range and only the right key
// completes; a wrong key fails; any key closes it; two fingers cannot press two keys; a hidden
// gate hears nothing more; and its sums come from a generator nobody else moves.
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "engine/display/text_object.hpp"
#include "ui/gates/parent_gate_popup.hpp"
#include "ui/popups/popup_fixture.hpp"

namespace {

using popup_test::Popups;

struct Outcome {
    int completed = 0, failed = 0;
};

// The wrapper is freed the frame after the gate hides: tests ask the manager by id then.
struct Opened {
    ui::PopupId id;
    ui::ParentGatePopup& gate;
};

Opened openGate(Popups& p, Outcome& out, bool withFailed = true) {
    ui::PopupCallbacks callbacks{.completed = [&out] { ++out.completed; }};
    if (withFailed) callbacks.failed = [&out] { ++out.failed; };
    auto* w = p.open("ParentGatePopup", "parentGate", std::move(callbacks));
    return {w->id(), static_cast<ui::ParentGatePopup&>(w->popup())};
}

// The question as drawn: the text on the gate's text field.
std::string shownQuestion(ui::ParentGatePopup& gate) {
    engine::Group* texts = gate.imageGrp();
    for (size_t i = 0; texts && i < texts->numChildren(); ++i)
        if (auto* t = dynamic_cast<engine::TextObject*>(texts->child(i));
            t && t->text().find('+') != std::string::npos)
            return t->text();
    return {};
}

TEST(ParentGatePopup, OverManySeedsAsksASumInRangeAndOnlyTheRightKeyPasses) {
    std::set<std::pair<int, int>> seen;
    for (uint64_t seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        Popups p(seed);
        for (int key = 1; key <= 10; ++key) {
            Outcome out;
            auto [id, gate] = openGate(p, out);
            std::smatch m;
            const std::string q = shownQuestion(gate);
            ASSERT_TRUE(std::regex_match(q, m, std::regex(R"(([0-9]+) \+ ([0-9]+))"))) << q;
            const int a = std::stoi(m[1]), b = std::stoi(m[2]);
            EXPECT_TRUE(a >= 1 && a <= 5 && b >= 1 && b <= 4) << q;
            EXPECT_EQ(gate.solution(), std::to_string(a + b));
            seen.insert({a, b});
            p.press(gate, std::to_string(key));
            const bool right = key == a + b;
            EXPECT_EQ(out.completed, right ? 1 : 0) << "key " << key << " for " << q;
            EXPECT_EQ(out.failed, right ? 0 : 1) << "key " << key << " for " << q;
            EXPECT_EQ(p.manager->find(id), nullptr) << "every key closes the gate";
        }
    }
    EXPECT_GT(seen.size(), 12u) << "the operands vary";
}

// Uniform over the whole range: every pair of operands comes up, and nothing outside it.
TEST(ParentGatePopup, GeneratorCoversEveryPairOfOperands) {
    ui::GateRandom random(3);
    std::map<std::pair<int, int>, int> counts;
    for (int i = 0; i < 4000; ++i) {
        const auto s = random.draw(ui::ParentGatePopup::kMaxA, ui::ParentGatePopup::kMaxB);
        ++counts[{s.a, s.b}];
    }
    ASSERT_EQ(counts.size(), 20u);
    for (const auto& [pair, n] : counts) {
        EXPECT_TRUE(pair.first >= 1 && pair.first <= 5 && pair.second >= 1 && pair.second <= 4);
        EXPECT_GT(n, 120) << pair.first << " + " << pair.second;  // 200 expected
    }
}

TEST(ParentGatePopup, WrongKeyWithoutFailedClosesAndCloseButtonCallsNothing) {
    Popups p;
    Outcome out;
    auto first = openGate(p, out, /*withFailed=*/false);
    p.press(first.gate, "1");  // never right
    EXPECT_EQ(p.manager->find(first.id), nullptr);
    auto again = openGate(p, out);
    p.press(again.gate, "CloseButton");
    EXPECT_EQ(p.manager->find(again.id), nullptr);
    EXPECT_EQ(out.completed + out.failed, 0);
    EXPECT_EQ(p.kit.linesWith(" keypad pressed: 1"), 0) << "the console, not the log";
    EXPECT_EQ(p.printed, (std::vector<std::string>{" keypad pressed: 1"}));
}

TEST(ParentGatePopup, TwoFingersCannotPressTwoKeys) {
    Popups p;
    Outcome out;
    auto& gate = openGate(p, out).gate;
    const std::string wrong = gate.solution() == "9" ? "2" : "9";
    const auto right = Popups::centreOf(*Popups::layer(gate, gate.solution()));
    const auto other = Popups::centreOf(*Popups::layer(gate, wrong));
    auto& fx = p.kit.fx;
    fx.touch(engine::TouchPhase::Began, right.x, right.y, 1);
    fx.touch(engine::TouchPhase::Began, other.x, other.y, 2);
    fx.touch(engine::TouchPhase::Ended, other.x, other.y, 2);
    fx.touch(engine::TouchPhase::Ended, right.x, right.y, 1);
    EXPECT_EQ(out.completed, 1);
    EXPECT_EQ(out.failed, 0);
}

TEST(ParentGatePopup, AHiddenGateHearsNoMoreOfATouchOnIt) {
    Popups p;
    Outcome out;
    auto* w =
        p.manager->newPopup("ParentGatePopup", "parentGate",
                            {.completed = [&out] { ++out.completed; }, .failed = [&out] { ++out.failed; }});
    w->show(432, 288, 240, 160);
    const ui::PopupId id = w->id();
    auto& gate = static_cast<ui::ParentGatePopup&>(w->popup());
    const auto key = Popups::centreOf(*Popups::layer(gate, gate.solution()));
    auto& fx = p.kit.fx;
    fx.touch(engine::TouchPhase::Began, key.x, key.y);
    w->hide();
    fx.touch(engine::TouchPhase::Ended, key.x, key.y);
    fx.touch(engine::TouchPhase::Began, key.x, key.y);
    fx.touch(engine::TouchPhase::Ended, key.x, key.y);
    EXPECT_EQ(out.completed + out.failed, 0);
    EXPECT_EQ(p.manager->find(id), nullptr);
    EXPECT_EQ(p.manager->openCount(), 0u) << "freed at the next frame";
}

// The gate's sums do not move when the app's shared source is reseeded or the sound module
// picks a random click, and a reseeded shared source does not repeat them.
TEST(ParentGatePopup, SumsComeFromTheGatesOwnGenerator) {
    auto questions = [](bool disturb) {
        Popups p(7);
        std::vector<std::string> asked;
        for (int i = 0; i < 12; ++i) {
            if (disturb) {
                p.ctx().rng.seed(42);
                (void)p.ctx().sound->loadAndPlaySound("clicks", "random");
            }
            Outcome out;
            auto& gate = openGate(p, out).gate;
            asked.push_back(gate.question());
            p.press(gate, "CloseButton");
        }
        return asked;
    };
    const auto calm = questions(false);
    EXPECT_EQ(questions(true), calm);
    EXPECT_GT(std::set<std::string>(calm.begin(), calm.end()).size(), 3u);
}

// An answer's callback runs while the gate is still up; the gate hides after it.
TEST(ParentGatePopup, TheAnswersCallbackRunsBeforeTheGateHides) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right key" : "wrong key");
        Popups p;
        ui::ParentGatePopup* gate = nullptr;
        std::vector<bool> hiddenDuring;
        auto note = [&] { hiddenDuring.push_back(gate->isHidden()); };
        ui::PopupWrapper* w = p.open("ParentGatePopup", "parentGate", {.completed = note, .failed = note});
        ASSERT_TRUE(w);
        gate = &static_cast<ui::ParentGatePopup&>(w->popup());
        const ui::PopupId id = w->id();
        const std::string wrong = gate->solution() == "9" ? "2" : "9";
        p.press(*gate, right ? gate->solution() : wrong);
        EXPECT_EQ(hiddenDuring, std::vector<bool>{false});
        EXPECT_EQ(p.manager->find(id), nullptr) << "and then it hid";
    }
}

// The question is sized for "10 + 10" in 60 % of its 158 x 50 field (94.8 x 30), each digit
// for "111" in 40 % of its key (24 x 24), both in the default font.
TEST(ParentGatePopup, TheQuestionAndTheDigitsAreSizedForTheirShareOfTheirLayers) {
    Popups p;
    Outcome out;
    auto& gate = openGate(p, out).gate;
    const std::string font = p.fonts.defaultFont();
    engine::Group* texts = gate.imageGrp();
    ASSERT_TRUE(texts);
    std::map<std::string, const engine::TextObject*> byText;
    for (size_t i = 0; i < texts->numChildren(); ++i)
        if (auto* t = dynamic_cast<engine::TextObject*>(texts->child(i))) byText[t->text()] = t;
    ASSERT_TRUE(byText.contains(gate.question()));
    const engine::TextObject* question = byText[gate.question()];
    EXPECT_EQ(question->style().font, font);
    EXPECT_EQ(question->style().size, p.fonts.getOptimalSize(font, "10 + 10", 94.8, 30));
    for (int key = 1; key <= 10; ++key) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(byText.contains(std::to_string(key)));
        const engine::TextObject* digit = byText[std::to_string(key)];
        EXPECT_EQ(digit->style().font, font);
        EXPECT_EQ(digit->style().size, p.fonts.getOptimalSize(font, "111", 24, 24));
    }
}

}  // namespace
