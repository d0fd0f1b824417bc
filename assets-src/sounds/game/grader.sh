# Grader: a steady engine and the long blade scraping the gravel road: a crunchy crackle of
# stones (1 to 4 kHz) that swells as the blade bites, with a hydraulic sigh when it lifts.
tone "$T/engine.wav" synth 2.8 sawtooth 40 synth 2.8 square mix 20 gain -12 tremolo 11 70 lowpass 1400 overdrive 8
tone "$T/crunch.wav" synth 2.8 whitenoise synth 2.8 brownnoise amod bandpass 2200 2500h overdrive 10 tremolo 9 60 fade h 0.5 2.8 0.6
tone "$T/sigh.wav" synth 0.6 pinknoise highpass 900 lowpass 4000 fade q 0.05 0.6 0.45
at "$T/sigh.wav" 2.15 "$T/sigh_at.wav"
mixv "$OUT" 0.8 "$T/engine.wav" 1 "$T/crunch.wav" 0.35 "$T/sigh_at.wav"
