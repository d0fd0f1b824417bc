# Forest harvester: engine rumble and the chain saw of its head biting into a log, a bright
# buzz (overdriven 190 Hz, 400 Hz to 4 kHz) that dips in pitch as it cuts.
tone "$T/engine.wav" synth 2.7 sawtooth 42 synth 2.7 square mix 21 gain -12 tremolo 12 70 lowpass 1400 overdrive 8
tones 2 "$T/saw.wav" synth 1.7 sawtooth 188 sawtooth 193 gain -14 bend 0.2,-300,0.5 overdrive 24 gain -8 highpass 400 lowpass 4000 tremolo 22 35 fade h 0.1 1.7 0.25
at "$T/saw.wav" 0.6 "$T/saw_at.wav"
mixv "$OUT" 0.6 "$T/engine.wav" 1 "$T/saw_at.wav"
