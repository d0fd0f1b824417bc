# School bus: the doors close with a hiss, then the engine pulls away.
tone "$T/doors.wav" synth 0.6 whitenoise gain -8 highpass 1500 lowpass 8000 fade q 0.02 0.6 0.45
tone "$T/engine.wav" synth 2.3 sawtooth 56 synth 2.3 square mix 28 gain -12 tremolo 14 70 lowpass 1400 overdrive 8 gain -6 bend 0.4,400,1.2 fade q 0.25 2.3 0.2
tone "$T/grit.wav" synth 2.3 brownnoise lowpass 700 tremolo 14 60 fade q 0.25 2.3 0.2
mixv "$T/drive.wav" 1 "$T/engine.wav" 0.5 "$T/grit.wav"
at "$T/drive.wav" 0.5 "$T/drive_at.wav"
mixv "$OUT" 0.35 "$T/doors.wav" 1 "$T/drive_at.wav"
