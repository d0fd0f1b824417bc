// The loudness meter against the reference figures of the broadcast loudness standard: a sine
// of 997 Hz at -20 dBFS reads -23 LUFS at any rate, quiet passages 13 dB down fall under the
// relative gate, silence falls under the absolute gate, and a sound shorter than one block is
// measured as that block padded with silence.
#include "resources/loudness_meter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::integratedLoudness;

struct Passage {
    double seconds;
    double peakDbfs;  // of a 997 Hz sine; below -200 means silence
};

std::vector<float> render(const std::vector<Passage>& passages, int rate) {
    std::vector<float> out;
    for (const auto& p : passages) {
        const double amplitude = p.peakDbfs < -200 ? 0.0 : std::pow(10.0, p.peakDbfs / 20.0);
        const auto n = static_cast<std::size_t>(std::lround(p.seconds * rate));
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(out.size()) / rate;
            out.push_back(static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 997.0 * t)));
        }
    }
    return out;
}

constexpr double kSilence = -300;

TEST(LoudnessMeter, ReadsTheReferenceSignals) {
    struct Case {
        std::string what;
        int rate;
        std::vector<Passage> passages;
        double lufs;
    };
    const std::vector<Case> cases{
        {"steady tone, 48 kHz", 48000, {{20, -20}}, -23.0},
        {"steady tone, 44.1 kHz", 44100, {{20, -20}}, -23.0},
        {"steady tone 10 dB down", 44100, {{10, -30}}, -33.0},
        {"quiet ends under the relative gate", 48000, {{10, -33}, {60, -20}, {10, -33}}, -23.0},
        {"silence under the absolute gate", 44100, {{20, kSilence}, {20, -20}, {20, kSilence}}, -23.0},
        // 100 ms in a 400 ms block: a quarter of the energy, 6 dB down
        {"shorter than a block", 44100, {{0.1, -20}}, -29.0},
    };
    for (const auto& c : cases) {
        const auto samples = render(c.passages, c.rate);
        const auto measured = integratedLoudness(samples, c.rate);
        ASSERT_TRUE(measured.has_value()) << c.what;
        EXPECT_NEAR(*measured, c.lufs, 0.1) << c.what;
    }
}

TEST(LoudnessMeter, HasNoValueForSilenceOrNothing) {
    const auto silence = render({{3, kSilence}}, 44100);
    EXPECT_EQ(integratedLoudness(silence, 44100), std::nullopt);
    EXPECT_EQ(integratedLoudness({}, 44100), std::nullopt);
    const auto tone = render({{1, -20}}, 44100);
    EXPECT_EQ(integratedLoudness(tone, 0), std::nullopt);
}

}  // namespace

// The band a phone speaker plays: a Butterworth pair passes the middle untouched, halves the
// power at either corner and falls 12 dB an octave beyond them.
TEST(LoudnessMeter, BandLoudnessKeepsTheBandAndDropsWhatLiesOutside) {
    const int rate = 44100;
    auto sine = [&](double hz) {
        std::vector<float> s(static_cast<std::size_t>(rate) * 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(0.1 *
                                      std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        return s;
    };
    struct Case {
        double hz, dropDb, within;
    };
    for (const Case c : {Case{1000, 0, 0.2}, Case{300, 3.01, 0.2}, Case{6000, 3.01, 0.2}, Case{75, 24.1, 0.6},
                         Case{150, 12.3, 0.4}}) {
        const auto s = sine(c.hz);
        const auto all = integratedLoudness(s, rate);
        const auto band = testing_support::bandLoudness(s, rate, 300, 6000);
        ASSERT_TRUE(all && band) << c.hz;
        EXPECT_NEAR(*all - *band, c.dropDb, c.within) << c.hz << " Hz";
    }
    EXPECT_FALSE(testing_support::bandLoudness(sine(1000), rate, 6000, 300)) << "an empty band";
    EXPECT_FALSE(testing_support::bandLoudness(sine(1000), rate, 300, 30000)) << "past half the rate";
}
