// The device's speech engine: started once with a listener, it reports whether it is ready and
// which languages and voices it has; it then speaks texts one after the other, each with a
// language, pitch, rate, volume and id, and reports each text's end. The desktop speaks through
// libespeak-ng on a worker thread; the headless twin records and finishes each text after a
// time derived from its length.
//
// Every answer (the start event, each completion) arrives on the frame loop through the
// engine's completion queue, never inside the call that asked. A text given before the engine
// is ready, or one the engine cannot speak, completes with completed false. Nothing throws.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct TtsVoice {
    std::string name;
    std::string language;  // "en-US", "sv"
    std::string identifier;
};

struct TtsStartEvent {
    bool isError = false;
    std::string errorMessage;
    std::vector<std::string> languages;  // language codes, "en-US" style
    std::vector<TtsVoice> voices;
    std::vector<std::string> engines;
    std::string defaultEngine;
};
using TtsStartListener = std::function<void(const TtsStartEvent&)>;

struct SpeechCompletion {
    std::string id;
    bool completed = false;  // false: stopped, or never spoken
};

struct SpeechRequest {
    std::string text;
    std::string language;  // empty: the engine's default voice
    double pitch = 1;      // 1 is the voice's own; 0.5 to 2
    double rate = 1;       // 1 is normal speed; 0.5 to 2
    double volume = 1;     // 0 to 1
    std::string id;
    std::function<void(const SpeechCompletion&)> onComplete;
};

class TextToSpeech {
  public:
    virtual ~TextToSpeech() = default;

    // The first call starts the engine; every listener hears one start event.
    virtual void start(TtsStartListener listener) = 0;
    virtual bool isReady() const = 0;
    virtual std::vector<std::string> languages() const = 0;
    virtual std::vector<TtsVoice> voices() const = 0;

    // Queued behind what is being said.
    virtual void speak(SpeechRequest request) = 0;
    // Silences the current text and drops the queued ones; each completes with false.
    virtual void stop() = 0;
    // From speak until the last text's completion is queued.
    virtual bool isSpeaking() const = 0;
};

}  // namespace engine
