# Reward animation, flying saucer: a wobbly space whistle swooping up and down.
tone "$T/whistle.wav" synth 2 sine 620 synth 2 sine fmod 7 gain -6 bend 0.2,700,0.6 0.2,-1000,0.7 fade h 0.1 2 0.3
tone "$T/hum.wav" synth 2 sine 110 tremolo 7 50 fade h 0.1 2 0.3
mixv "$OUT" 1 "$T/whistle.wav" 0.3 "$T/hum.wav"
