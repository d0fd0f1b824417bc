/*
 * Looks up rewards and emitters in a JSON configuration and turns them into Reward values or
 * running kit emitters. init has to come first, since until then the configuration is an empty
 * object and the lookups find nothing. Reading is lenient: a field of the wrong type counts as
 * absent. For a reward, rewardFromRecord copies the record's fields, and getReward then puts the
 * named parameter sets in place and settles the sub-particle's colour. For an emitter, newEmitter
 * goes from the entry's file names to the description file and on to the kit.
 */
#include "ui/template_kit/particles.hpp"

#include "engine/core/fatal.hpp"
#include "engine/engine.hpp"
#include "engine/storage/json_file.hpp"
#include "foundation/util/extensions.hpp"

namespace ui {

namespace {

using nlohmann::json;

// Gives nullopt for a missing key and for a value that is not a string: the number 5 is not turned
// into "5". An empty string counts as present.
std::optional<std::string> textAt(const json& table, const char* key) {
    const auto it = table.find(key);
    if (it == table.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A table of its own, so that filling in a set never changes the configuration.
ParamSet ownParams(const json& table) {
    // Anything but an object yields an empty table, which is how the pointer is kept from being
    // null.
    const auto it = table.find("params");
    return std::make_shared<json>(it != table.end() && it->is_object() ? *it : json::object());
}

}  // namespace

Reward rewardFromRecord(const json& record) {
    Reward r;
    // A record that is not a table still gets an empty params table, because getReward and the
    // factory dereference params without a test.
    if (!record.is_object()) {
        r.params = std::make_shared<json>(json::object());
        return r;
    }
    r.name = textAt(record, "name").value_or("");
    r.paramSet = textAt(record, "param_set");
    r.params = ownParams(record);
    r.position = textAt(record, "position");
    if (const auto sub = record.find("subparticle"); sub != record.end() && sub->is_object()) {
        RewardSubParticle s;
        s.paramSet = textAt(*sub, "param_set");
        // Here the pointer stays null when the record gives no table, unlike the reward's own
        // params; getReward tests it before use.
        if (const auto p = sub->find("params"); p != sub->end() && p->is_object())
            s.params = std::make_shared<json>(*p);
        s.color = textAt(*sub, "color");
        r.subparticle = std::move(s);
    }
    if (const auto sheet = record.find("spriteSheet"); sheet != record.end() && sheet->is_object()) {
        RewardSpriteSheet s;
        s.layoutName = textAt(*sheet, "layoutName").value_or("");
        s.imageSheetName = textAt(*sheet, "imageSheetName").value_or("");
        if (const auto frames = sheet->find("frames"); frames != sheet->end() && frames->is_array()) {
            // The list is made present before it is filled, because absent and empty differ:
            // absent makes the factory use every frame of the sheet. Entries that are not integers
            // are dropped, so [1, "2", 3] gives 1 and 3.
            s.frames.emplace();
            for (const json& f : *frames)
                if (f.is_number_integer()) s.frames->push_back(f.get<int>());
        }
        r.spriteSheet = std::move(s);
    }
    if (const auto pps = record.find("particles_per_second"); pps != record.end() && pps->is_number())
        r.particlesPerSecond = pps->get<double>();
    if (const auto images = record.find("images"); images != record.end() && images->is_array())
        for (const json& i : *images)
            if (i.is_string()) r.images.push_back(i.get<std::string>());
    return r;
}

Particles::Particles(engine::Engine& engine, foundation::Logger& logger, const ParticleEffects& effects,
                     engine::Rng& rng, engine::ParticleKit& kit)
    : m_engine(engine), m_logger(logger), m_effects(effects), m_rng(rng), m_kit(kit) {}

void Particles::init(const json& config) {
    m_logger.log(kChannel, "Particles.init");
    // Only a missing configuration stops; any other value is kept, and its lookups find nothing.
    if (config.is_null() || config == false) engine::fatal(m_engine.log(), kChannel, kMissingConfig);
    // This is a copy, so what the caller does to its table afterwards has no effect here.
    m_config = config;
}

std::optional<std::pair<std::string, std::string>> Particles::getEmitterAndParticle(
    const std::string& name) const {
    const auto entry = m_config.find(name);
    std::optional<std::string> path, emitter, particle;
    if (entry != m_config.end() && entry->is_object()) {
        path = textAt(*entry, "path");
        emitter = textAt(*entry, "emitter");
        particle = textAt(*entry, "particle");
    }
    // All three texts are required; a single missing one gives the same warning as a missing
    // entry.
    if (!path || !emitter || !particle) {
        m_logger.warning(kChannel, "no emitter entry with path, emitter and particle named " + name);
        return std::nullopt;
    }
    const std::string folder = std::string(kFolder) + "/" + *path + "/";
    return std::pair{folder + *emitter, folder + *particle};
}

// Each step that fails returns null at once, so the kit is reached only with a description that
// was read in full.
engine::Group* Particles::newEmitter(const std::string& name) const {
    const auto files = getEmitterAndParticle(name);
    if (!files) return nullptr;
    const auto& storage = m_engine.storage();
    const auto path = storage.pathFor(files->first, engine::BaseDir::Resource);
    if (path.empty()) return nullptr;  // the storage said why
    if (!storage.exists(path)) {
        m_logger.warning(kChannel, "newEmitter: no emitter description " + files->first);
        return nullptr;
    }
    auto description = engine::readJson(storage, files->first, engine::BaseDir::Resource);
    if (!description) return nullptr;  // the storage said why
    // The entry's texture replaces whatever the file names. The test is needed because setting a
    // key by name on a JSON array or number throws; such a value goes on unchanged to
    // emitterDescriptionFrom.
    if (description->is_object()) (*description)["textureFileName"] = files->second;
    const auto read = engine::emitterDescriptionFrom(*description, m_engine.log(), files->first);
    return read ? m_kit.newEmitter(*read) : nullptr;
}

// name is taken by value because "random" is overwritten with the key that was drawn, so the
// lookup and the warning below use the real name.
std::optional<Reward> Particles::getReward(const std::string& event, std::string name) {
    m_logger.log(kChannel, "Get reward" + name + " for event " + event);
    const auto rewards = m_config.find(event);
    const bool hasEvent = rewards != m_config.end() && rewards->is_object();
    // The test for an empty event keeps the upper bound from being -1; "random" is then looked up
    // like any other name and ends in the warning. With five rewards the iterator moves 0 to 4
    // steps.
    if (name == "random" && hasEvent && !rewards->empty()) {
        auto it = rewards->begin();
        std::advance(it, m_rng.range(0, static_cast<int64_t>(rewards->size()) - 1));
        name = it.key();
    }
    // Without the event, m_config.end() is only a placeholder: hasEvent is tested first below, so
    // it is not compared with an iterator of another table.
    const auto record = hasEvent ? rewards->find(name) : m_config.end();
    if (!hasEvent || record == rewards->end()) {
        m_logger.warning(kChannel, "Couldn't find reward " + name + " for event " + event);
        return std::nullopt;
    }
    Reward reward = rewardFromRecord(*record);
    m_logger.debug(kChannel, "param_set " + reward.paramSet.value_or("nil"));
    // A set that is found replaces the record's params as a whole, with no merging of keys. An
    // unknown set name leaves the record's own params in use.
    if (reward.paramSet)
        if (ParamSet set = m_effects.find(*reward.paramSet)) reward.params = set;
    m_logger.debug(kChannel, *record);
    m_logger.debug(kChannel, *reward.params);
    if (reward.subparticle) {
        RewardSubParticle& sub = *reward.subparticle;
        if (sub.paramSet)
            if (ParamSet set = m_effects.find(*sub.paramSet)) sub.params = set;
        // The colour goes into the table that params points to, which for a named set is the
        // shared one. That is why the branch without a colour has to erase the key: after a red
        // reward, a plain one with the same set would otherwise come out red.
        if (sub.params && sub.color) {
            m_logger.debug(kChannel, "Setting sound on subparticle");
            const foundation::ColorList c = foundation::hexcolor(*sub.color, m_logger);
            (*sub.params)["colorStart"] = {c[0], c[1], c[2], c[3]};
        } else if (sub.params) {
            // The kit's white, also for a shared set that an earlier reward coloured.
            sub.params->erase("colorStart");
        }
    }
    return reward;
}

}  // namespace ui
