/*
 * Plays the part of a speech engine with a queue of texts and the frame clock. Only the front text
 * is being spoken and has an end time; the frame step removes it when that time passes and begins
 * the next. Start answers and completions go through post, so no listener runs inside the call
 * that caused it. Texts are queued only once the posted start answer has made the twin ready.
 */
#include "engine/platform/headless/recording_text_to_speech.hpp"

namespace engine {

RecordingTextToSpeech::RecordingTextToSpeech(const FrameLoop& loop)
    : m_clock(loop.clock), m_completions(loop.completions) {
    m_step = loop.steps.add([this](double now) { update(now); });
}

RecordingTextToSpeech::~RecordingTextToSpeech() = default;

void RecordingTextToSpeech::post(std::function<void()> fn) {
    m_completions.post(m_lifetime.token().guard(std::move(fn)));
}

// Ten characters at rate 2 take (300 + 600) / 2 = 450 ms. A rate of zero, below zero or NaN counts
// as 1. The size is in bytes, so a letter that UTF-8 stores in two bytes counts twice.
double RecordingTextToSpeech::speakingMs(const std::string& text, double rate) {
    if (text.empty()) return 0;
    double r = rate > 0 ? rate : 1;
    return (300.0 + 60.0 * static_cast<double>(text.size())) / r;
}

std::vector<TtsVoice> RecordingTextToSpeech::voices() const {
    std::vector<TtsVoice> out;
    if (!m_ready) return out;
    for (const auto& l : m_languages) out.push_back({"twin " + l, l, "twin/" + l});
    return out;
}

// The first call posts the answer, calls before it arrives join the waiting list, and later ones
// get the stored answer again, an error included.
void RecordingTextToSpeech::start(TtsStartListener listener) {
    if (!m_started) {
        m_started = true;
        m_record.push_back({{"t", m_clock.nowMs()}, {"op", "start"}});
        if (listener) m_waiting.push_back(std::move(listener));
        post([this] {
            m_answered = true;
            // Read when the task runs, so an error set after start but before the answer still
            // counts.
            if (!m_startError.empty()) {
                m_answer = TtsStartEvent{.isError = true, .errorMessage = m_startError};
            } else {
                // Must come before voices(), which returns nothing until the twin is ready.
                m_ready = true;
                m_answer = TtsStartEvent{.languages = m_languages,
                                         .voices = voices(),
                                         .engines = {"twin"},
                                         .defaultEngine = "twin"};
            }
            // Moved out first, so a listener that calls start again cannot change the list being
            // walked.
            auto waiting = std::move(m_waiting);
            m_waiting.clear();
            for (auto& l : waiting) l(m_answer);
        });
        return;
    }
    if (!listener) return;
    if (!m_answered) {
        m_waiting.push_back(std::move(listener));
        return;
    }
    post([this, listener = std::move(listener)] { listener(m_answer); });
}

void RecordingTextToSpeech::speak(SpeechRequest request) {
    m_record.push_back({{"t", m_clock.nowMs()},
                        {"op", "speak"},
                        {"text", request.text},
                        {"language", request.language},
                        {"pitch", request.pitch},
                        {"rate", request.rate},
                        {"volume", request.volume},
                        {"id", request.id}});
    // A text that comes too early is recorded but not kept for later; it completes false.
    if (!m_ready) {
        if (request.onComplete)
            post([cb = std::move(request.onComplete), id = request.id] { cb({id, false}); });
        return;
    }
    m_queue.push_back({std::move(request)});
    // Only a text that finds the queue empty begins now; the others wait for update.
    if (m_queue.size() == 1) begin(m_queue.front(), m_clock.nowMs());
}

void RecordingTextToSpeech::stop() {
    m_record.push_back({{"t", m_clock.nowMs()}, {"op", "stop"}});
    auto dropped = std::move(m_queue);
    m_queue.clear();
    for (auto& u : dropped)
        if (u.request.onComplete)
            post([cb = std::move(u.request.onComplete), id = u.request.id] { cb({id, false}); });
}

void RecordingTextToSpeech::update(double now) {
    while (!m_queue.empty() && now >= m_queue.front().endMs) {
        Utterance done = std::move(m_queue.front());
        m_queue.pop_front();
        // The next text starts where the last one ended, not at this frame: two 900 ms texts begun
        // at 0 end at 900 and 1800, even if the first is noticed at 910. One long frame can
        // therefore finish several.
        if (!m_queue.empty()) begin(m_queue.front(), done.endMs);
        if (done.request.onComplete)
            post([cb = std::move(done.request.onComplete), id = done.request.id] { cb({id, true}); });
    }
}

}  // namespace engine
