# Ship: the long, deep blast of a ship's horn echoing over the harbour.
tones 3 "$T/horn.wav" synth 2.2 sawtooth 98 sawtooth 147 sawtooth 196.5 gain -12 lowpass 1400 tremolo 5 8 fade h 0.25 2.2 0.5
fx "$T/horn.wav" "$OUT" pad 0 0.6 echo 0.8 0.7 320 0.3
