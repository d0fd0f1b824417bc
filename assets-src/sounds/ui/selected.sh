# Picture chosen: a bright "ding".
tones 2 "$T/bell.wav" synth 0.45 sine 1318.5 sine 2637 fade l 0.001 0.45 0.44
tone "$T/pl.wav" synth 0.45 pluck E5 fade l 0.001 0.45 0.44
mixv "$OUT" 1 "$T/bell.wav" 0.6 "$T/pl.wav"
