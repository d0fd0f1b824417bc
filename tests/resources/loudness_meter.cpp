// Integrated loudness (ITU-R BS.1770-4, EBU R128): see loudness_meter.hpp.
#include "resources/loudness_meter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace testing_support {

namespace {

constexpr double kBlockSeconds = 0.4;
constexpr int kStepsPerBlock = 4;  // 75 % overlap: a new block every 100 ms
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;  // transposed direct form II state

    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, derived from their analogue prototypes so that any sample rate
// gets them (the standard tabulates 48 kHz only; these give its figures at 48 kHz).
Biquad headShelf(int rate) {
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {.b0 = (vh + vb * k / q + k * k) / a0,
            .b1 = 2.0 * (k * k - vh) / a0,
            .b2 = (vh - vb * k / q + k * k) / a0,
            .a1 = 2.0 * (k * k - 1.0) / a0,
            .a2 = (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {
        .b0 = 1.0, .b1 = -2.0, .b2 = 1.0, .a1 = 2.0 * (k * k - 1.0) / a0, .a2 = (1.0 - k / q + k * k) / a0};
}

// Second-order Butterworth stages by the bilinear transform (the audio cookbook's forms, Q 1/sqrt 2).
Biquad butterworth(int rate, double f0, bool high) {
    const double w = 2.0 * std::numbers::pi * f0 / rate, alpha = std::sin(w) / std::numbers::sqrt2;
    const double c = std::cos(w), a0 = 1.0 + alpha;
    const double b0 = high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    return {.b0 = b0 / a0,
            .b1 = (high ? -2.0 * b0 : 2.0 * b0) / a0,
            .b2 = b0 / a0,
            .a1 = -2.0 * c / a0,
            .a2 = (1.0 - alpha) / a0};
}

double lufs(double meanSquare) {
    return -0.691 + 10.0 * std::log10(meanSquare);
}

}  // namespace

std::optional<double> integratedLoudness(std::span<const float> samples, int rate) {
    if (rate <= 0 || samples.empty()) return std::nullopt;
    const auto step = static_cast<std::size_t>(std::lround(rate * kBlockSeconds / kStepsPerBlock));
    const std::size_t blockLength = step * kStepsPerBlock;

    // Energy of the K-weighted signal in 100 ms steps; a block is four neighbouring steps. A sound
    // shorter than a block is padded with silence to one block.
    Biquad shelf = headShelf(rate), hp = highPass(rate);
    const std::size_t padded = std::max(samples.size(), blockLength);
    std::vector<double> stepEnergy((padded + step - 1) / step, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double y = hp.step(shelf.step(samples[i]));
        stepEnergy[i / step] += y * y;
    }
    const std::size_t fullSteps = padded / step;  // a partial block at the end is left out
    std::vector<double> blocks;
    for (std::size_t first = 0; first + kStepsPerBlock <= fullSteps; ++first) {
        double energy = 0;
        for (int s = 0; s < kStepsPerBlock; ++s) energy += stepEnergy[first + static_cast<std::size_t>(s)];
        blocks.push_back(energy / static_cast<double>(blockLength));
    }

    auto gatedMean = [&](double gateLufs) -> std::optional<double> {
        double sum = 0;
        std::size_t count = 0;
        for (double z : blocks) {
            if (z <= 0 || lufs(z) <= gateLufs) continue;
            sum += z;
            ++count;
        }
        if (count == 0) return std::nullopt;
        return sum / static_cast<double>(count);
    };
    const auto ungated = gatedMean(kAbsoluteGateLufs);
    if (!ungated) return std::nullopt;
    const auto gated = gatedMean(std::max(kAbsoluteGateLufs, lufs(*ungated) + kRelativeGateLu));
    if (!gated) return std::nullopt;
    return lufs(*gated);
}

std::optional<double> bandLoudness(std::span<const float> samples, int rate, double lowHz, double highHz) {
    if (rate <= 0 || !(lowHz > 0) || !(highHz > lowHz) || highHz >= rate / 2.0) return std::nullopt;
    Biquad high = butterworth(rate, lowHz, true), low = butterworth(rate, highHz, false);
    std::vector<float> band(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        band[i] = static_cast<float>(low.step(high.step(samples[i])));
    return integratedLoudness(band, rate);
}

}  // namespace testing_support
