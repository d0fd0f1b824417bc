// scratch-game: the runner. See app/options.hpp for the command line (or run it with --help).
#include <cstdio>

#include "app/game_app.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parseOptions(args, SCRATCH_RESOURCE_DIR);
    // Help that was asked for goes to stdout with status 0, while a bad command line goes to
    // stderr with status 2, so a calling script can tell them apart.
    if (std::holds_alternative<app::HelpRequest>(parsed)) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (auto* usage = std::get_if<app::UsageError>(&parsed)) {
        std::fprintf(stderr, "scratch-game: %s\n", usage->message.c_str());
        return 2;
    }
    // Help and usage errors have returned by now; std::get would throw if the result held anything
    // but RunOptions.
    const auto& options = std::get<app::RunOptions>(parsed);
    std::string error;
    auto game = app::GameApp::create(options, &error);
    // A game that cannot be created ends with the same status 2 as a bad command line; only the
    // message differs.
    if (!game) {
        std::fprintf(stderr, "scratch-game: %s\n", error.c_str());
        return 2;
    }
    return game->run();
}
