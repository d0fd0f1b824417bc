/*
 * Moves the player's data between the context and its file. init puts defaults into the context
 * first and then overlays what the file holds, so a value that is absent or of the wrong type
 * leaves its default standing. save writes the context's current values back.
 */
#include "foundation/user_data.hpp"

#include <cstdio>

#include "foundation/app_context.hpp"

namespace foundation {

namespace {
std::string newUuid(engine::Rng& rng) {
    uint64_t a = rng.next(), b = rng.next();
    // The masks clear the version and variant bits before setting them, so the third group starts
    // with 4 and the fourth with 8, 9, a or b.
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}
}  // namespace

void UserData::init() {
    m_ctx.packageName = "com.Tarnwhistle.Mottlebay";
    m_ctx.scratchMode = 1;
    m_ctx.numLaunch = 1;
    m_ctx.scrollPositionX = 0;
    m_ctx.scrollPositionY = 0;
    // Made before the file is read, so that a first save already has an id; a non-empty stored id
    // replaces it below.
    m_ctx.uuid = newUuid(m_ctx.rng);
    auto data = m_ctx.storage.readJson(kFile, engine::BaseDir::Documents);
    // A file whose content is not an object is treated like a missing one and overwritten with the
    // context's values.
    if (!data || !data->is_object()) {
        save();
        return;
    }
    const auto& d = *data;
    if (d.contains("rateApp") && d["rateApp"].is_boolean()) m_ctx.rateApp = d["rateApp"].get<bool>();
    if (d.contains("scratchMode") && d["scratchMode"].is_number_integer()) m_ctx.scratchMode = d["scratchMode"];
    if (d.contains("numLaunch") && d["numLaunch"].is_number_integer()) m_ctx.numLaunch = d["numLaunch"];
    if (d.contains("uuid") && d["uuid"].is_string() && !d["uuid"].get<std::string>().empty()) m_ctx.uuid = d["uuid"];
}

bool UserData::save() {
    nlohmann::json d = {{"rateApp", m_ctx.rateApp},
                        {"scratchMode", m_ctx.scratchMode},
                        {"numLaunch", m_ctx.numLaunch},
                        {"uuid", m_ctx.uuid}};
    if (!m_ctx.storage.writeJson(kFile, d, engine::BaseDir::Documents)) {
        m_ctx.logger.warning("UserData", "could not write data.json");
        return false;
    }
    return true;
}

}  // namespace foundation
