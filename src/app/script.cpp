/*
 * Turns script text into a time-ordered list of typed actions, or into one error naming the first
 * bad line. loadScript fetches the text and passes it to parseScript, which checks each line's
 * "at" and leaves the rest to readAction. That picks the reader for the line's one action kind.
 * The readers share a convention: an empty result means refusal, with the reason left in why, and
 * parseScript adds the line number.
 */
#include "app/script.hpp"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/input/events.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_reader.hpp"

namespace app {

namespace {

using nlohmann::json;

// Gives null JSON when object is not an object or lacks the key, since value() would throw on a
// non-object. The readers can therefore test the type of a field in one step, whatever the script
// holds.
json field(const json& object, const char* key) {
    return object.is_object() ? object.value(key, json()) : json();
}

// The first check also proves that t is an object with these keys, which the unchecked t["phase"]
// and t["x"] further down rely on. Coordinates are not range-checked, so a touch may lie outside
// the content.
std::optional<Action> readTouch(const json& t, std::string& why) {
    if (!t.is_object() || !field(t, "phase").is_string() || !field(t, "x").is_number() ||
        !field(t, "y").is_number()) {
        why = "touch needs phase, x and y";
        return std::nullopt;
    }
    // Checked apart from the default below: an absent id becomes 1, but one that is present with
    // another type is refused.
    if (t.contains("id") && !t["id"].is_number_integer()) {
        why = "touch id must be a whole number";
        return std::nullopt;
    }
    auto phase = engine::touchPhaseFromString(t["phase"].get<std::string>());
    if (!phase) {
        why = "touch phase must be began, moved, ended or cancelled";
        return std::nullopt;
    }
    return script::Touch{*phase, t["x"].get<double>(), t["y"].get<double>(), t.value("id", int64_t{1})};
}

std::optional<Action> readKey(const json& k, std::string& why) {
    if (!field(k, "name").is_string()) {
        why = "key needs a name";
        return std::nullopt;
    }
    script::Key key{k["name"].get<std::string>(), std::nullopt};
    // A phase that is no text is no phase: the key goes down and up.
    if (field(k, "phase").is_string()) {
        key.phase = engine::keyPhaseFromString(k["phase"].get<std::string>());
        // Text that names no phase must be refused here, as an empty phase already means "down,
        // then up" to the player.
        if (!key.phase) {
            why = "key phase must be down or up";
            return std::nullopt;
        }
    }
    return key;
}

// Comparing JSON with a string is just false for other types, so a number or an object falls
// through to the message.
std::optional<Action> readSystem(const json& s, std::string& why) {
    using engine::SystemEventType;
    if (s == "suspend") return script::System{SystemEventType::ApplicationSuspend};
    if (s == "resume") return script::System{SystemEventType::ApplicationResume};
    if (s == "exit") return script::System{SystemEventType::ApplicationExit};
    why = "system must be suspend, resume or exit";
    return std::nullopt;
}

std::optional<Action> readResize(const json& r, std::string& why) {
    // Read as 64 bits: a huge number must not wrap into a small one on its way to int.
    auto side = [&](const char* key) -> int64_t {
        // A side that is absent or not whole, such as 720.5, becomes 0 and is left to the bounds
        // check to judge.
        const auto v = field(r, key);
        return v.is_number_integer() ? v.get<int64_t>() : 0;
    };
    // Larger outputs are no screen the game runs on, and would only exhaust memory.
    if (!engine::OutputBounds::fits(side("width"), side("height"))) {
        why = "resize needs whole width and height within " + engine::OutputBounds::describe();
        return std::nullopt;
    }
    // The narrowing to int comes only after the bounds check has passed on the 64-bit values.
    return script::Resize{static_cast<int>(side("width")), static_cast<int>(side("height"))};
}

std::optional<Action> readGoto(const json& g, std::string& why) {
    const auto scene = field(g, "scene");
    if (!scene.is_string() || scene.get<std::string>().empty()) {
        why = "goto needs a scene name";
        return std::nullopt;
    }
    script::Goto go{scene.get<std::string>(), std::nullopt};
    if (g.contains("scratchId")) {
        // A position in the packs: read as 64 bits, so a huge number is refused, not wrapped.
        const auto& id = g["scratchId"];
        // With the limit at 1000000, 3 is accepted, while 0, 1000001 and 3.0 are refused, the last
        // because it parses as a floating-point number. A null is refused too, since the key is
        // present.
        if (!id.is_number_integer() || id.get<int64_t>() < 1 || id.get<int64_t>() > kMaxScratchId) {
            why = "goto scratchId must be a whole number from 1 to " + std::to_string(kMaxScratchId);
            return std::nullopt;
        }
        go.scratchId = static_cast<int>(id.get<int64_t>());
    }
    return go;
}

// A non-empty text: a file or a popup's name.
std::optional<std::string> readName(const json& v, const std::string& kind, const char* what,
                                    std::string& why) {
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    why = kind + " needs " + what;
    return std::nullopt;
}

// The one place a line's action is checked and read.
std::optional<Action> readAction(const json& line, std::string& why) {
    // A new action kind needs its name here, in the message below and in the dispatch. Without a
    // dispatch branch it would fall to the end and be read as a tree dump.
    static const char* kinds[] = {"touch",      "key",      "system", "resize",
                                  "screenshot", "dumpTree", "goto",   "popup"};
    const char* kind = nullptr;
    int found = 0;
    for (const char* k : kinds)
        if (line.contains(k)) {
            kind = k;
            ++found;
        }
    // A line with both "touch" and "key" counts two and is refused, and one with neither counts
    // zero. Past this check kind is set and its key exists. Other extra keys are not looked at.
    if (found != 1) {
        why = "needs exactly one of touch, key, system, resize, screenshot, dumpTree, goto, popup";
        return std::nullopt;
    }
    const json& v = line[kind];
    const std::string k = kind;
    if (k == "touch") return readTouch(v, why);
    if (k == "key") return readKey(v, why);
    if (k == "system") return readSystem(v, why);
    if (k == "resize") return readResize(v, why);
    if (k == "goto") return readGoto(v, why);
    if (k == "popup") {
        auto name = readName(v, k, "a popup's name", why);
        return name ? std::optional<Action>(script::Popup{*name}) : std::nullopt;
    }
    // Only screenshot and dumpTree get this far, and both take a file name.
    auto file = readName(v, k, "a file name", why);
    if (!file) return std::nullopt;
    if (k == "screenshot") return script::Screenshot{*file};
    return script::DumpTree{*file};
}

}  // namespace

// All or nothing: the first bad line drops the actions read so far. Text without any action lines
// gives an empty script, not an error. error may be null.
std::optional<Script> parseScript(const std::string& text, std::string* error) {
    Script s;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Blank lines are skipped after being counted, so error messages match the line numbers an
        // editor shows. The \r covers files with Windows line ends.
        if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string why;
        json line = engine::parseJson(raw, &why).value_or(json());
        std::optional<Action> action;
        // The order of these tests matters: "at" may be read as a number only once the line is
        // known to be an object and "at" a number. Each failing branch leaves action empty, which
        // is what the check below goes by.
        if (!line.is_object())
            why = "not a JSON object" + (why.empty() ? std::string() : " (" + why + ")");
        else if (!line.value("at", json()).is_number() || line["at"].get<double>() < 0)
            why = "needs \"at\" in milliseconds";
        else if (line["at"].get<double>() > kMaxScriptMs)
            why = "\"at\" is more than a day (" + std::to_string(static_cast<int64_t>(kMaxScriptMs)) + " ms)";
        else
            action = readAction(line, why);
        if (!action) {
            if (error) *error = "script line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        }
        s.actions.push_back({line["at"].get<double>(), std::move(*action), lineNo});
    }
    // The player stops at the first action not yet due and endMs() reads the last one, so both
    // need this order. Lines at 500, 100 and 100 run as the second, the third, then the first.
    std::stable_sort(s.actions.begin(), s.actions.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return s;
}

std::optional<Script> loadScript(const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto text = engine::readRegularFile(file, engine::kMaxScriptFileBytes, &why);
    if (!text) {
        // An empty why is taken to mean that the file does not exist; otherwise the reader's own
        // reason is passed on.
        if (error)
            *error =
                why.empty() ? "cannot read script " + file.string() + ": it is not there" : "script: " + why;
        return std::nullopt;
    }
    return parseScript(*text, error);
}

}  // namespace app
