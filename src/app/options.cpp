/*
 * Turns the argument list into one of three results: filled RunOptions, a one-line UsageError or a
 * HelpRequest. parseOptions walks the arguments once, left to right, and returns at the first
 * problem or at --help, so anything after that point goes unread. Nothing is printed and no file
 * is opened here: paths are stored as given, and the caller acts on the result.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>

#include "app/script.hpp"

namespace app {

namespace {
// Succeeds only when the whole of s is one number. from_chars stops at the first character it
// cannot use, so the end pointer is compared as well: "250" passes, while "250ms" stops at the m
// and fails. An empty string or a leading space fails too, and an unsigned T refuses "-1".
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}
}  // namespace

const std::string& usage() {
    static const std::string text =
        "usage: scratch-game [--headless] [--device NAME|FILE] [--resources DIR] [--data-dir DIR]\n"
        "                    [--run-ms MS] [--script FILE] [--screenshot FILE] [--dump-tree FILE]\n"
        "                    [--seed N] [--audio-log FILE] [--analytics-log FILE] [--say TEXT] [--help]\n"
        "  --headless         run without a window or a sound device (for tests and scripts)\n"
        "  --device NAME|FILE pose as a device profile (default: simulator)\n"
        "  --resources DIR    the resource tree\n"
        "  --data-dir DIR     keep the player's files here instead of the user's data folders\n"
        "  --run-ms MS        stop after MS milliseconds\n"
        "  --script FILE      apply the JSON lines of FILE as the run goes\n"
        "  --screenshot FILE  write a PNG of the last frame\n"
        "  --dump-tree FILE   write the display tree as JSON at the end\n"
        "  --seed N           seed the random numbers\n"
        "  --audio-log FILE   write every audio call, one JSON object a line\n"
        "  --analytics-log FILE  write every analytics call, one JSON object a line\n"
        "  --say TEXT         speak TEXT once the speech engine is ready\n"
        "  --help             print this and exit\n";
    return text;
}

std::variant<RunOptions, UsageError, HelpRequest> parseOptions(const std::vector<std::string>& args,
                                                               std::filesystem::path defaultResources) {
    RunOptions o;
    o.resources = std::move(defaultResources);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value it takes, so the loop's own ++i then steps past both: with the
        // option at 2, the value comes from 3 and the next option is read at 4. An empty argument
        // counts as no value, and i stays where it was.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            return HelpRequest{};
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--device" || a == "--resources" || a == "--data-dir" || a == "--script" ||
                   a == "--screenshot" || a == "--dump-tree" || a == "--run-ms" || a == "--seed" ||
                   a == "--audio-log" || a == "--analytics-log" || a == "--say") {
            if (!value(v)) return UsageError{a + " needs a value"};
            // Each name in the condition above needs its own line here, or its value would be read
            // and then dropped. A repeated option overwrites the earlier value.
            if (a == "--device") o.device = v;
            if (a == "--resources") o.resources = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--script") o.script = v;
            if (a == "--screenshot") o.screenshot = v;
            if (a == "--dump-tree") o.dumpTree = v;
            if (a == "--audio-log") o.audioLog = v;
            if (a == "--analytics-log") o.analyticsLog = v;
            if (a == "--say") o.say = v;
            if (a == "--run-ms") {
                double ms = 0;
                // from_chars takes "inf" and "nan" too: neither is a length of run. Nor is more
                // than a day, which a headless run would spend on frames nobody sees.
                if (!parseNumber(v, ms) || !std::isfinite(ms) || ms < 0 || ms > kMaxScriptMs)
                    return UsageError{"--run-ms takes a number of milliseconds, at most a day"};
                o.runMs = ms;
            }
            if (a == "--seed") {
                uint64_t seed = 0;
                if (!parseNumber(v, seed)) return UsageError{"--seed takes a whole number"};
                o.seed = seed;
            }
        } else {
            // A bare word ends up here as well, since no argument is taken by position.
            return UsageError{"unknown option " + a};
        }
    }
    return o;
}

}  // namespace app
