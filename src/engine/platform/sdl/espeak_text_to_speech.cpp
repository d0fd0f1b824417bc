/*
 * Turns text into samples with espeak-ng on one worker thread and plays the results one after
 * another through the Audio object. A request goes from speak() into m_jobs, through synthesise()
 * on the worker, back over the completion queue to made(), into m_made and on to playNext(). The
 * mutex guards m_jobs and m_quit; results and log lines reach the frame thread as posted
 * functions. stop() raises m_generation, and work tagged with an older number is abandoned. A
 * start must have been answered as ready before speak() accepts a text, and the queue and the
 * audio must outlive this object.
 */
#include "engine/platform/sdl/espeak_text_to_speech.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <espeak-ng/speak_lib.h>

namespace engine {

namespace {

int onSynth(short* samples, int count, espeak_EVENT* events) {
    // Every event of a text carries the user data it was started with: the engine.
    auto* self = events ? static_cast<EspeakTextToSpeech*>(events->user_data) : nullptr;
    // A result of 1 tells espeak-ng to abandon the text and 0 lets it go on, so feed() can end a
    // synthesis that stop() has outdated.
    if (!self) return 1;
    return self->feed(samples, count) ? 0 : 1;
}

// Clamped before the conversion: a huge factor must not wrap, and NaN speaks at the normal value.
int scaled(double factor, int normal, int lo, int hi) {
    double v = std::isnan(factor) ? normal : std::clamp(factor * normal, double(lo), double(hi));
    return static_cast<int>(std::lround(v));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Rebuilds the name one subtag at a time: "en-gb-scotland" becomes "en-GB-scotland", and a name
// without a dash comes back unchanged.
std::string EspeakTextToSpeech::languageCode(const std::string& espeakName) {
    std::string out;
    size_t start = 0;
    for (bool first = true;; first = false) {
        size_t dash = espeakName.find('-', start);
        std::string part =
            espeakName.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        // Region subtags are upper case: "en-us" -> "en-US"; other subtags stay as they are.
        if (!first && part.size() == 2)
            for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += (first ? "" : "-") + part;
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return out;
}

EspeakTextToSpeech::EspeakTextToSpeech(TaskQueue& completions, const Log& log, Audio& audio)
    : m_completions(completions), m_log(log), m_audio(audio) {}

EspeakTextToSpeech::~EspeakTextToSpeech() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // Makes feed() refuse further samples, so the join below need not wait for a long text to
        // be made in full.
        ++m_generation;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    if (m_playing) m_audio.dispose(m_playing->sound);
}

void EspeakTextToSpeech::post(std::function<void()> fn) {
    m_completions.post(m_lifetime.token().guard(std::move(fn)));
}

void EspeakTextToSpeech::start(TtsStartListener listener) {
    // This holds after a failed start too: later listeners get the stored answer and no second
    // worker is started.
    if (m_answered) {
        if (listener) post([this, listener = std::move(listener)] { listener(m_answer); });
        return;
    }
    if (listener) m_waiting.push_back(std::move(listener));
    if (m_started) return;
    m_started = true;
    m_worker = std::thread([this] { run(); });
}

void EspeakTextToSpeech::started(TtsStartEvent event, int sampleRate) {
    if (event.isError) m_log.warning("tts", "speech is off: " + event.errorMessage);
    m_sampleRate = sampleRate;
    m_answer = std::move(event);
    m_answered = true;
    m_ready = !m_answer.isError;
    // Taken out first, as a listener may call start() again; the state above is already set, so it
    // may also call speak().
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& l : waiting) l(m_answer);
}

void EspeakTextToSpeech::finish(SpeechRequest& request, bool completed) {
    if (!request.onComplete) return;
    auto cb = std::move(request.onComplete);
    request.onComplete = {};
    cb({request.id, completed});
}

void EspeakTextToSpeech::speak(SpeechRequest request) {
    if (!m_ready) {
        m_log.debug("tts", "not started: \"" + request.text + "\" is not spoken");
        post([this, request = std::move(request)]() mutable { finish(request, false); });
        return;
    }
    // Counts the texts accepted but not yet ended; each way out of the pipeline must lower it
    // exactly once.
    ++m_busy;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(request), m_generation.load()});
    }
    m_wake.notify_all();
}

void EspeakTextToSpeech::stop() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        // A text the worker has already taken is in neither list; the new number makes feed() cut
        // it short and made() complete it with false.
        ++m_generation;
        dropped.swap(m_jobs);
    }
    auto made = std::move(m_made);
    m_made.clear();
    // Completed now, in the next frame's delivery: never inside this call.
    for (auto& job : dropped) {
        --m_busy;
        post([this, request = std::move(job.request)]() mutable { finish(request, false); });
    }
    for (auto& m : made) {
        --m_busy;
        post([this, request = std::move(m.job.request)]() mutable { finish(request, false); });
    }
    if (m_playing && !m_playing->finished) {
        // Set before the channel is stopped, so that the completion reports false and does not
        // lower m_busy again.
        m_playing->finished = true;
        --m_busy;
        // Its completion frees the sound and says false.
        if (m_playing->channel > 0) m_audio.stop(m_playing->channel);
    }
}

bool EspeakTextToSpeech::feed(const short* samples, int count) {
    if (m_synthesising.load() != m_generation.load()) return false;
    if (samples && count > 0) m_samples.insert(m_samples.end(), samples, samples + count);
    return true;
}

void EspeakTextToSpeech::made(Made m) {
    if (m.job.generation != m_generation.load()) {  // stopped while it was being made
        --m_busy;
        finish(m.job.request, false);
        return;
    }
    m_made.push_back(std::move(m));
    playNext();
}

void EspeakTextToSpeech::playNext() {
    // finish() can run a callback that calls stop(), so both conditions are read afresh on each
    // round.
    while (!m_playing && !m_made.empty()) {
        Made m = std::move(m_made.front());
        m_made.pop_front();
        std::string why;
        SoundHandle h = m.samples.empty() ? SoundHandle{}
                                          : m_audio.loadSamples("speech: " + m.job.request.text, m.samples,
                                                                m_sampleRate, 1, &why);
        if (!h) {
            if (!m.samples.empty()) m_log.warning("tts", "cannot play speech: " + why);
            --m_busy;
            // No samples means there was nothing to say, which counts as completed; samples that
            // fail to load count as not completed.
            finish(m.job.request, m.samples.empty());
            continue;
        }
        auto playing = std::make_shared<Playing>(Playing{std::move(m.job.request), h});
        m_playing = playing;
        AudioCallback done = m_lifetime.token().guard([this, playing](const AudioCompletion& c) {
            m_audio.dispose(playing->sound);
            if (m_playing == playing) m_playing.reset();
            bool completed = !playing->finished && c.completed;
            if (!playing->finished) {
                playing->finished = true;
                --m_busy;
            }
            finish(playing->request, completed);
            playNext();
        });
        playing->channel = m_audio.play(h, {.channel = 0, .loops = 0, .onComplete = std::move(done)});
    }
}

void EspeakTextToSpeech::run() {
    // Synchronous output makes espeak_Synth return only when the text is done, handing the samples
    // to the callback instead of a sound device. The result is the sample rate in Hz, or negative
    // on failure.
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        post([this] {
            started(TtsStartEvent{.isError = true,
                                  .errorMessage = "espeak-ng did not start (is its voice data installed?)"},
                    0);
        });
        return;
    }
    espeak_SetSynthCallback(onSynth);
    TtsStartEvent ready{.engines = {"espeak-ng"}, .defaultEngine = "espeak-ng"};
    if (const espeak_VOICE** list = espeak_ListVoices(nullptr)) {
        for (const espeak_VOICE** v = list; *v; ++v) {
            // languages: a priority byte and a name, again and again, ended by a zero byte.
            const char* p = (*v)->languages;
            bool firstOfVoice = true;
            while (p && *p) {
                std::string code = languageCode(p + 1);
                // Steps over the priority byte, the name and its zero: for "en-us" that is 1 + 5 +
                // 1 = 7 bytes.
                p += 1 + std::strlen(p + 1) + 1;
                if (std::find(ready.languages.begin(), ready.languages.end(), code) == ready.languages.end())
                    ready.languages.push_back(code);
                // A voice is listed once, under its first language, though all its languages go
                // into the language list.
                if (firstOfVoice)
                    ready.voices.push_back(
                        {(*v)->name ? (*v)->name : "", code, (*v)->identifier ? (*v)->identifier : ""});
                firstOfVoice = false;
            }
        }
    }
    post([this, ready = std::move(ready), rate] { started(ready, rate); });

    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Quitting comes before waiting jobs, which are then left without synthesis or
            // completion.
            if (m_quit) break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        auto samples = synthesise(job);
        // The shared pointer lets the posted function move the samples out instead of copying
        // them, although its captures are const.
        post([this, m = std::make_shared<Made>(Made{std::move(job), std::move(samples)})] {
            made(std::move(*m));
        });
    }
    espeak_Terminate();
}

std::vector<int16_t> EspeakTextToSpeech::synthesise(const Job& job) {
    const SpeechRequest& r = job.request;
    m_samples.clear();
    // Stored before the text is made, since feed() compares it with m_generation to notice a
    // stop() that comes later.
    m_synthesising.store(job.generation);
    if (job.generation != m_generation.load() || r.text.empty()) return {};
    std::string language = r.language.empty() ? std::string("en") : lower(r.language);
    espeak_VOICE spec{};
    spec.languages = language.c_str();
    if (espeak_SetVoiceByProperties(&spec) != EE_OK) {
        // "sv-se" may only exist as "sv".
        std::string base = language.substr(0, language.find('-'));
        spec.languages = base.c_str();
        if (espeak_SetVoiceByProperties(&spec) != EE_OK)  // the logger belongs to the frame thread
            post([this, language = r.language] {
                m_log.debug("tts", "no voice for " + language + ": the current voice speaks");
            });
    }
    espeak_SetParameter(espeakRATE, scaled(r.rate, espeakRATE_NORMAL, espeakRATE_MINIMUM, espeakRATE_MAXIMUM),
                        0);
    espeak_SetParameter(espeakPITCH, scaled(r.pitch, 50, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, scaled(r.volume, 100, 0, 200), 0);
    // The size includes the closing zero, and the last argument is the user data that onSynth()
    // turns back into this object.
    espeak_Synth(r.text.c_str(), r.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, this);
    return std::move(m_samples);
}

}  // namespace engine
