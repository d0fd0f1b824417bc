# Grader: engine rumble and the long blade scraping the gravel road.
tone "$T/engine.wav" synth 2.8 sawtooth 40 synth 2.8 square mix 20 gain -12 tremolo 11 70 lowpass 1400 overdrive 8
tone "$T/scrape.wav" synth 2.8 brownnoise highpass 300 lowpass 2200 tremolo 3 70 tremolo 17 40 fade h 0.5 2.8 0.4
mixv "$OUT" 1 "$T/engine.wav" 0.8 "$T/scrape.wav"
