# Combine harvester: engine rumble under the whirr of the threshing drum.
tone "$T/engine.wav" synth 2.8 sawtooth 44 synth 2.8 square mix 22 gain -12 tremolo 12 70 lowpass 1400 overdrive 8
tone "$T/whirr.wav" synth 2.8 sawtooth 280 gain -10 lowpass 1200 tremolo 24 70 fade h 0.4 2.8 0.3
tone "$T/chaff.wav" synth 2.8 whitenoise bandpass 1500 800h tremolo 12 80 fade h 0.4 2.8 0.3
mixv "$OUT" 1 "$T/engine.wav" 0.35 "$T/whirr.wav" 0.1 "$T/chaff.wav"
