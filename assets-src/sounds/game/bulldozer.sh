# Bulldozer: a deep diesel that revs hard to push, over the slow clank-clank of its steel tracks,
# then the blade drops with a bang. The clanks (metal partials from 900 Hz to 2.6 kHz, five a
# second) carry it on a phone speaker.
tone "$T/engine.wav" synth 2.8 sawtooth 36 synth 2.8 square mix 18 gain -12 tremolo 10 80 lowpass 1400 overdrive 14 gain -6 bend 0.6,500,0.6 0.5,-500,0.6
tones 3 "$T/link.wav" synth 0.09 sine 930 sine 1610 sine 2570 fade l 0.001 0.09 0.085
fx "$T/link.wav" "$T/link_period.wav" pad 0 0.11
fx "$T/link_period.wav" "$T/tracks.wav" repeat 13
tones 3 "$T/clank.wav" synth 0.4 sine 410 sine 830 sine 1370 fade l 0.002 0.4 0.39
at "$T/clank.wav" 2.25 "$T/clank_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.7 "$T/tracks.wav" 0.5 "$T/clank_at.wav"
