# Helicopter: the whop-whop of the rotor over a thin turbine whine.
tone "$T/chop.wav" synth 2.6 brownnoise gain -6 lowpass 900 synth 2.6 exp amod 11
tone "$T/whop.wav" synth 2.6 pinknoise gain -8 bandpass 320 1q synth 2.6 exp amod 11
tone "$T/thump.wav" synth 2.6 sine 90 synth 2.6 exp amod 11
tone "$T/turbine.wav" synth 2.6 sine 1760:1900 tremolo 11 30
mixv "$OUT" 1 "$T/chop.wav" 0.8 "$T/whop.wav" 0.4 "$T/thump.wav" 0.04 "$T/turbine.wav"
