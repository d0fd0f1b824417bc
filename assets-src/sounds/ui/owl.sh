# Reward animation, owl: "hoo-hoo ... hoo-hoo-hoo".
tone "$T/long.wav" synth 0.34 sine 400:360 synth 0.34 sine mix 800:720 gain -6 lowpass 1000 fade h 0.08 0.34 0.16
tone "$T/short.wav" synth 0.2 sine 390:350 synth 0.2 sine mix 780:700 gain -6 lowpass 1000 fade h 0.05 0.2 0.1
rest "$T/gap.wav" 0.1
rest "$T/pause.wav" 0.3
join "$OUT" "$T/long.wav" "$T/gap.wav" "$T/long.wav" "$T/pause.wav" "$T/short.wav" "$T/gap.wav" "$T/short.wav" "$T/gap.wav" "$T/short.wav"
