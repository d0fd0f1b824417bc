// Integrated loudness of a decoded sound, measured the broadcast way (ITU-R BS.1770, EBU R128):
// K-weighting (a high shelf for the head and a high-pass), mean square over 400 ms blocks that
// overlap by 75 %, an absolute gate at -70 LUFS and a relative gate 10 LU under the loudness of
// the blocks that pass the first one.
//
// The manifest test holds every effect, voice and music file to its class's loudness with it,
// so that the balance the asset renderer sets cannot drift when a sound is added or redone.
// It agrees with ffmpeg's ebur128 filter to a tenth of a LU on the game's files.
//
// One rule of our own: a sound shorter than one block (a click, a pop) is measured as one block
// padded with silence, the way the renderer measures it; the standard leaves such a sound
// without a value. Pure functions over caller-owned samples; nothing is kept.
#pragma once

#include <optional>
#include <span>

namespace testing_support {

// The integrated loudness in LUFS of one channel of samples (full scale is 1.0) at `rate` Hz,
// or nullopt when nothing is left after gating (silence, or an empty or rate-less input).
std::optional<double> integratedLoudness(std::span<const float> samples, int rate);

// The same after a band-pass of two second-order Butterworth stages (a high-pass at lowHz, a
// low-pass at highHz): what a small speaker that plays only that band gives of the sound.
std::optional<double> bandLoudness(std::span<const float> samples, int rate, double lowHz, double highHz);

}  // namespace testing_support
