# Spray loop (one second): the steady hiss of a spray can, breathing gently four times.
tone "$T/raw.wav" synth 1.1 whitenoise gain -8 highpass 3200 lowpass 11000
loopify "$T/raw.wav" "$T/loop.wav" 44100 4410
fx "$T/loop.wav" "$OUT" tremolo 4 15
