# Button click: a short wooden tick.
tone "$T/tick.wav" synth 0.045 sine 2100:1200 fade l 0.0005 0.045 0.044
tone "$T/knock.wav" synth 0.03 sine 600 fade l 0.0005 0.03 0.029
mixv "$OUT" 1 "$T/tick.wav" 0.6 "$T/knock.wav"
