# Button click: a short wooden "tock", a bright tick on a hollow knock that rings for a moment
# (long enough to carry the same loudness as the other effects without being squashed).
tone "$T/tick.wav" synth 0.05 sine 2100:1200 fade l 0.0005 0.05 0.049
tones 2 "$T/knock.wav" synth 0.26 sine 620:560 sine 1240:1120 fade q 0.0005 0.26 0.25
mixv "$OUT" 0.5 "$T/tick.wav" 1 "$T/knock.wav"
