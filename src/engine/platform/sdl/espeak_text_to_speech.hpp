// The desktop's speech engine: libespeak-ng synthesises each text on a worker thread (every
// espeak-ng call is made there), and the frame thread plays the samples through the engine's
// audio backend as a sound of their own, one text after the other, on the first free channel.
// Without an audio device the backend is the silent recorder, so texts still end on time.
// The start event, each completion and the language list reach the game on the frame loop.
//
// stop() silences at once: it drops the waiting texts, stops the one being played and makes
// the worker abandon the one it is synthesising. When espeak-ng has no voice data, the start
// event reports the error and every text completes with false. The audio backend and the
// queue must outlive the engine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/native/text_to_speech.hpp"

namespace engine {

class EspeakTextToSpeech final : public TextToSpeech {
  public:
    EspeakTextToSpeech(TaskQueue& completions, const Log& log, Audio& audio);
    ~EspeakTextToSpeech() override;
    EspeakTextToSpeech(const EspeakTextToSpeech&) = delete;
    EspeakTextToSpeech& operator=(const EspeakTextToSpeech&) = delete;

    void start(TtsStartListener listener) override;
    bool isReady() const override { return m_ready; }
    std::vector<std::string> languages() const override { return m_answer.languages; }
    std::vector<TtsVoice> voices() const override { return m_answer.voices; }
    void speak(SpeechRequest request) override;
    void stop() override;
    bool isSpeaking() const override { return m_busy > 0; }

    // espeak-ng's "en-us" as "en-US".
    static std::string languageCode(const std::string& espeakName);

    // The worker's sample sink; false asks espeak-ng to abandon the text.
    bool feed(const short* samples, int count);

  private:
    struct Job {
        SpeechRequest request;
        uint64_t generation = 0;
    };
    struct Made {
        Job job;
        std::vector<int16_t> samples;
    };

    // Worker.
    void run();
    std::vector<int16_t> synthesise(const Job& job);
    // Frame thread.
    void started(TtsStartEvent event, int sampleRate);
    void post(std::function<void()> fn);
    void finish(SpeechRequest& request, bool completed);
    void made(Made m);
    void playNext();

    TaskQueue& m_completions;
    const Log& m_log;
    Audio& m_audio;
    // Guards every posted answer and the audio completions of the texts it plays.
    Lifetime m_lifetime;

    // Frame thread.
    bool m_started = false;
    bool m_answered = false;
    bool m_ready = false;
    int m_sampleRate = 0;
    int m_busy = 0;  // texts given and not yet completed
    TtsStartEvent m_answer;
    std::vector<TtsStartListener> m_waiting;
    struct Playing {
        SpeechRequest request;
        SoundHandle sound;
        int channel = 0;
        bool finished = false;  // counted out of m_busy (stop() does it at once)
    };
    std::deque<Made> m_made;  // synthesised, waiting for the one being played
    std::shared_ptr<Playing> m_playing;

    // Shared with the worker.
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    std::atomic<uint64_t> m_generation{0};
    std::atomic<uint64_t> m_synthesising{0};
    std::vector<int16_t> m_samples;  // worker only
};

}  // namespace engine
