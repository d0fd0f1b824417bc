// The usage counter's answers: whatever the host sends, the request's callback gets one
// response of the type it asked for, marked as an error when the answer is none.
#include "telemetry/stathat_rest.hpp"

#include <array>
#include <memory>

#include "engine/net/http_client.hpp"
#include "engine/platform/headless/fake_transport.hpp"
#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<const char*, 7> types = {"count", "value",        "list",  "info",
                                                     "data",  "data_summary", "delete"};
    if (size == 0) return 0;
    auto& w = fuzzing::World::get();
    auto transport = std::make_unique<engine::FakeTransport>();
    auto* fake = transport.get();
    engine::HttpClient http(w.engine().frameSteps(), w.engine().log(), std::move(transport));
    const telemetry::SimpleLog log{.print = [](const std::string&) {}};
    telemetry::StatHatRest rest(http, log);
    // The first byte picks the kind of request and the status; the rest is the answer.
    const std::string type = types[data[0] % types.size()];
    fake->answer(data[0] & 0x80 ? 200 : 404, fuzzing::text(data + 1, size - 1));
    int answers = 0;
    (void)rest.get(
        "https://api.test/x",
        [&](const telemetry::StatHatResponse& r) {
            ++answers;
            if (r.responseType != type) fuzzing::broken("an answer of another type");
        },
        type);
    for (int frame = 0; frame < 8 && answers == 0; ++frame) w.engine().frame();
    if (answers != 1) fuzzing::broken("not exactly one answer");
    return 0;
}
