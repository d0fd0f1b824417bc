# Limousine: a smooth purring engine and a polite, deep double honk.
tone "$T/purr.wav" synth 2.2 sawtooth 64 gain -12 lowpass 1400 tremolo 21 25 bend 0.2,600,0.6 0.2,-400,0.6
tones 2 "$T/honk1.wav" synth 0.2 sawtooth 311 sawtooth 392 gain -10 lowpass 1600 fade q 0.01 0.2 0.03
tones 2 "$T/honk2.wav" synth 0.32 sawtooth 311 sawtooth 392 gain -10 lowpass 1600 fade q 0.01 0.32 0.05
rest "$T/gap.wav" 0.1
join "$T/honk.wav" "$T/honk1.wav" "$T/gap.wav" "$T/honk2.wav"
at "$T/honk.wav" 1.5 "$T/honk_at.wav"
mixv "$OUT" 1 "$T/purr.wav" 0.5 "$T/honk_at.wav"
