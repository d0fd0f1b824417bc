// The headless twin of the speech engine: it says nothing, records every call as one JSON
// object ({"op": "start" | "speak" | "stop", ...}) and finishes the texts one after the other,
// each after speakingMs(text, rate) on the frame clock, through a per-frame step on the engine.
// Its start event says ready with a fixed language list unless a test asks for an error.
// It must go before the frame loop it was made with.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/frame_loop.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/native/text_to_speech.hpp"

namespace engine {

class RecordingTextToSpeech final : public TextToSpeech {
  public:
    explicit RecordingTextToSpeech(const FrameLoop& loop);
    ~RecordingTextToSpeech() override;

    void start(TtsStartListener listener) override;
    bool isReady() const override { return m_ready; }
    std::vector<std::string> languages() const override {
        return m_ready ? m_languages : std::vector<std::string>{};
    }
    std::vector<TtsVoice> voices() const override;
    void speak(SpeechRequest request) override;
    void stop() override;
    bool isSpeaking() const override { return !m_queue.empty(); }

    // How long the twin takes to say a text: 300 ms and 60 ms a character, at rate 1.
    static double speakingMs(const std::string& text, double rate);
    // The next start answers with this error instead of ready.
    void failStart(std::string message) { m_startError = std::move(message); }
    void setLanguages(std::vector<std::string> languages) { m_languages = std::move(languages); }
    const std::vector<nlohmann::json>& record() const { return m_record; }

    void update(double nowMs);

  private:
    struct Utterance {
        SpeechRequest request;
        double endMs = 0;
    };
    void post(std::function<void()> fn);
    void begin(Utterance& u, double startMs) {
        u.endMs = startMs + speakingMs(u.request.text, u.request.rate);
    }

    const Clock& m_clock;
    TaskQueue& m_completions;
    bool m_started = false;
    bool m_answered = false;
    bool m_ready = false;
    TtsStartEvent m_answer;
    std::vector<TtsStartListener> m_waiting;
    std::string m_startError;
    std::vector<std::string> m_languages{"en-US", "en-GB", "sv-SE", "de-DE", "fr-FR", "es-ES", "it-IT"};
    std::deque<Utterance> m_queue;
    std::vector<nlohmann::json> m_record;
    Lifetime m_lifetime;  // guards every posted answer
    // Last, so the step goes first when the backend does.
    Subscription m_step;
};

}  // namespace engine
