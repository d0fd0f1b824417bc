# Forest harvester: engine rumble and the buzzing saw head cutting a log.
tone "$T/engine.wav" synth 2.7 sawtooth 42 synth 2.7 square mix 21 gain -12 tremolo 12 70 lowpass 1400 overdrive 8
tones 2 "$T/saw.wav" synth 1.7 sawtooth 118 sawtooth 121 gain -14 bend 0.2,500,0.4 overdrive 20 gain -8 highpass 200 lowpass 3500 tremolo 22 55 fade h 0.1 1.7 0.25
at "$T/saw.wav" 0.6 "$T/saw_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.6 "$T/saw_at.wav"
