# Scratching loop (one second): rough, papery noise rubbed back and forth eight times.
# The ends are cross-faded so the loop has no seam; the eight strokes fit the second exactly.
tone "$T/raw.wav" synth 1.1 pinknoise gain -8 highpass 900 bandpass 2800 1.2q
loopify "$T/raw.wav" "$T/loop.wav" 44100 4410
fx "$T/loop.wav" "$OUT" tremolo 8 55
