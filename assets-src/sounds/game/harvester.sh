# Combine harvester: engine rumble under the whirr of the threshing drum, a high hum that wavers
# as the drum takes the wheat (600 to 1200 Hz), and the rustle of the straw.
tone "$T/engine.wav" synth 2.8 sawtooth 44 synth 2.8 square mix 22 gain -12 tremolo 12 70 lowpass 1400 overdrive 8
tones 2 "$T/whirr.wav" synth 2.8 sawtooth 610 sawtooth 917 gain -10 lowpass 2400 tremolo 6 45 fade h 0.5 2.8 0.4
tone "$T/chaff.wav" synth 2.8 whitenoise bandpass 3000 2000h tremolo 12 80 fade h 0.4 2.8 0.3
mixv "$OUT" 0.8 "$T/engine.wav" 0.8 "$T/whirr.wav" 0.35 "$T/chaff.wav"
