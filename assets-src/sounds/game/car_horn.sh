# Taxi: a cheerful double honk.
tones 2 "$T/short.wav" synth 0.3 sawtooth 405 sawtooth 508 gain -10 lowpass 2400 highpass 300 overdrive 6 fade q 0.01 0.3 0.03
tones 2 "$T/long.wav" synth 0.6 sawtooth 405 sawtooth 508 gain -10 lowpass 2400 highpass 300 overdrive 6 fade q 0.01 0.6 0.06
rest "$T/gap.wav" 0.12
join "$OUT" "$T/short.wav" "$T/gap.wav" "$T/long.wav"
