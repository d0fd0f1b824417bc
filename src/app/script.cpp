/*
 * Turns script text into a list of actions in time order, or refuses the whole script at its first
 * bad line. loadScript fetches the text and hands it to parseScript, which parses each line,
 * checks its "at" and leaves the action itself to validAction. The reason string carries the
 * verdict between them: empty means the line is good, and otherwise it becomes the error, prefixed
 * with the line number.
 */
#include "app/script.hpp"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "engine/input/events.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_reader.hpp"

namespace app {

namespace {

// Expects an object, since the caller has tested that. The caller ignores the returned bool and
// looks at why alone, so a new check must fill why before it returns false, or the bad line is
// accepted. Each block asks contains first because operator[] on a const object must not be given
// a missing key.
bool validAction(const nlohmann::json& line, std::string& why) {
    static const char* kinds[] = {"touch",      "key",      "system", "resize",
                                  "screenshot", "dumpTree", "goto",   "popup"};
    int found = 0;
    // A line with both touch and key counts 2 and one with a misspelt kind counts 0; both are
    // refused. Other unknown keys beside a valid kind pass unnoticed.
    for (const char* k : kinds) found += line.contains(k) ? 1 : 0;
    if (found != 1) {
        why = "needs exactly one of touch, key, system, resize, screenshot, dumpTree, goto, popup";
        return false;
    }
    if (line.contains("touch")) {
        const auto& t = line["touch"];
        // The null default makes a missing field fail the same type test as a wrong one. is_object
        // has to come first, because value() throws on anything but an object.
        if (!t.is_object() || !t.value("phase", nlohmann::json()).is_string() ||
            !t.value("x", nlohmann::json()).is_number() || !t.value("y", nlohmann::json()).is_number()) {
            why = "touch needs phase, x and y";
            return false;
        }
        if (t.contains("id") && !t["id"].is_number_integer()) {
            why = "touch id must be a whole number";
            return false;
        }
        if (!engine::touchPhaseFromString(t["phase"].get<std::string>())) {
            why = "touch phase must be began, moved, ended or cancelled";
            return false;
        }
    }
    if (line.contains("key")) {
        const auto& k = line["key"];
        if (!k.is_object() || !k.value("name", nlohmann::json()).is_string()) {
            why = "key needs a name";
            return false;
        }
        if (k.contains("phase") && k["phase"].is_string() &&
            !engine::keyPhaseFromString(k["phase"].get<std::string>())) {
            why = "key phase must be down or up";
            return false;
        }
    }
    if (line.contains("system")) {
        const auto& s = line["system"];
        if (!s.is_string() || (s != "suspend" && s != "resume" && s != "exit")) {
            why = "system must be suspend, resume or exit";
            return false;
        }
    }
    if (line.contains("resize")) {
        const auto& r = line["resize"];
        // Read as 64 bits: a huge number must not wrap into a small one on its way to int.
        auto side = [&](const char* key) -> int64_t {
            // A side that is missing or not a JSON integer becomes 0, so fits is the one judge of
            // the result. 1280.0 is a float to the parser and also counts as 0.
            const auto v = r.is_object() ? r.value(key, nlohmann::json()) : nlohmann::json();
            return v.is_number_integer() ? v.get<int64_t>() : 0;
        };
        // Larger outputs are no screen the game runs on, and would only exhaust memory.
        if (!engine::OutputBounds::fits(side("width"), side("height"))) {
            why = "resize needs whole width and height within " + engine::OutputBounds::describe();
            return false;
        }
    }
    if (line.contains("goto")) {
        const auto& g = line["goto"];
        const auto scene = g.is_object() ? g.value("scene", nlohmann::json()) : nlohmann::json();
        if (!scene.is_string() || scene.get<std::string>().empty()) {
            why = "goto needs a scene name";
            return false;
        }
        // A position in the packs: read as 64 bits, so a huge number is refused, not wrapped.
        if (g.contains("scratchId") &&
            (!g["scratchId"].is_number_integer() || g["scratchId"].get<int64_t>() < 1 ||
             g["scratchId"].get<int64_t>() > kMaxScratchId)) {
            why = "goto scratchId must be a whole number from 1 to " + std::to_string(kMaxScratchId);
            return false;
        }
    }
    for (const char* k : {"screenshot", "dumpTree"})
        if (line.contains(k) && (!line[k].is_string() || line[k].get<std::string>().empty())) {
            why = std::string(k) + " needs a file name";
            return false;
        }
    if (line.contains("popup") && (!line["popup"].is_string() || line["popup"].get<std::string>().empty())) {
        why = "popup needs a popup's name";
        return false;
    }
    return true;
}
}  // namespace

std::optional<Script> parseScript(const std::string& text, std::string* error) {
    Script s;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Blank lines are skipped after lineNo has gone up, so errors still name the line an
        // editor shows. The \r covers blank lines of files with CRLF endings.
        if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string why;
        // A parse failure turns into null, which then fails the is_object test, where the parser's
        // own reason is added in brackets.
        nlohmann::json line = engine::parseJson(raw, &why).value_or(nlohmann::json());
        if (!line.is_object())
            why = "not a JSON object" + (why.empty() ? std::string() : " (" + why + ")");
        else if (!line.value("at", nlohmann::json()).is_number() || line["at"].get<double>() < 0)
            why = "needs \"at\" in milliseconds";
        else if (line["at"].get<double>() > kMaxScriptMs)
            why = "\"at\" is more than a day (" + std::to_string(static_cast<int64_t>(kMaxScriptMs)) + " ms)";
        else
            validAction(line, why);
        if (!why.empty()) {
            if (error) *error = "script line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        }
        // Copied out before the erase, which would destroy the value, and before line is moved
        // into the list.
        double at = line["at"];
        line.erase("at");
        s.actions.push_back({at, std::move(line), lineNo});
    }
    std::stable_sort(s.actions.begin(), s.actions.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return s;
}

std::optional<Script> loadScript(const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto text = engine::readRegularFile(file, engine::kMaxScriptFileBytes, &why);
    if (!text) {
        // An empty why after a failed read is reported as an absent file; any other failure brings
        // its own reason.
        if (error)
            *error =
                why.empty() ? "cannot read script " + file.string() + ": it is not there" : "script: " + why;
        return std::nullopt;
    }
    return parseScript(*text, error);
}

}  // namespace app
