# Bulldozer: deep diesel that revs hard to push, then the blade clanks down.
tone "$T/engine.wav" synth 2.8 sawtooth 36 synth 2.8 square mix 18 gain -12 tremolo 10 80 lowpass 1400 overdrive 14 gain -6 bend 0.6,500,0.6 0.5,-500,0.6
tone "$T/grit.wav" synth 2.8 brownnoise lowpass 700 tremolo 10 70
tones 3 "$T/clank.wav" synth 0.4 sine 410 sine 830 sine 1370 fade l 0.002 0.4 0.39
at "$T/clank.wav" 2.25 "$T/clank_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.5 "$T/grit.wav" 0.35 "$T/clank_at.wav"
