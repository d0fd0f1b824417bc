// Every module that reads a JSON file of its own, fed mangled versions of that file: a seeded,
// bounded mutation of a small corpus per reader (tests/data/fuzz/<reader>/), written where the
// reader looks for it. Whatever the bytes, the reader returns, falls back to its defaults where
// the file gives it nothing, and the player's own files (data.json, state.json) are either
// loaded or kept whole as .bad, never lost. The seed is fixed so a failure replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/storage/json_file.hpp"
#include "engine/storage/json_reader.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "support/engine_fixture.hpp"
#include "support/json_mutator.hpp"
#include "ui/translation/category_translation.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The folders are made first because a path such as documents/data.json may have none yet.
// Truncating matters since a shorter text must not keep the tail of the longer one a previous
// round wrote, and binary mode keeps the mutated bytes as they are. The stream is a temporary,
// closed at the end of the statement, so the reader called next finds the whole file.
void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A missing file gives nullopt and an empty one an empty string, so a comparison with the text
// also fails when the file is gone.
std::optional<std::string> slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An object the player's file decodes to, or nothing: what the reader must keep as .bad.
std::optional<json> asObject(const std::string& text) {
    // Decoding is not enough: a text such as [1] or null is valid JSON, yet counts here with the
    // ones that do not decode.
    auto value = engine::parseJson(text);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

// One engine and a resource tree of its own, so each reader's file can be replaced, with the
// storage every reader is given and a logger that drops what it is told.
struct Scene {
    static engine::Log quiet() {
        engine::Log log;
        log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
        return log;
    }
    // The order of these members matters: storage is built from the paths of resources and fx and
    // from log, so all three must be declared before it.
    testing_support::EngineFixture fx;
    testing_support::TempDir resources;
    engine::Log log = quiet();
    engine::Storage storage{engine::StorageDirs::forDataDir(resources.path(), fx.dataDir()), log};
    foundation::Logger logger{[](const std::string&) {}};
    engine::Rng rng{7};
    fs::path docs() const { return fx.dataDir() / "documents"; }
    fs::path support() const { return fx.dataDir() / "application-support"; }
};

void readData(Scene& s, const std::string& text) {
    const fs::path file = s.docs() / foundation::UserData::kFile, bad = file.string() + ".bad";
    fs::remove(bad);
    put(file, text);
    foundation::UserData data(s.storage, s.logger, s.rng);
    data.init();
    EXPECT_GE(data.numLaunch, 1);
    EXPECT_GE(data.scratchMode, 1);
    EXPECT_FALSE(data.uuid.empty());
    EXPECT_EQ(slurp(file), text) << "loading never rewrites the file";
    const auto object = asObject(text);
    if (object) {
        // Keys of the wrong type are saved over with defaults: the file is copied first, whole.
        if (fs::exists(bad)) {
            EXPECT_EQ(slurp(bad), text);
        }
        // The largest count is kept one below, for start-up to count this launch.
        const json& n = object->value("numLaunch", json());
        if (n.is_number_integer() && n >= 1 && n < INT_MAX) {
            EXPECT_EQ(data.numLaunch, n.get<int64_t>());
        }
        const json& rate = object->value("rateApp", json());
        if (rate.is_boolean()) {
            EXPECT_EQ(data.rateApp, rate.get<bool>());
        }
        const json& uuid = object->value("uuid", json());
        if (uuid.is_string() && !uuid.get<std::string>().empty()) {
            EXPECT_EQ(data.uuid, uuid.get<std::string>());
        }
    } else {
        EXPECT_EQ(slurp(bad), text) << "a file that is no object is kept whole";
    }
    // The next save replaces data.json; the player's bytes are still in .bad or were loaded.
    ASSERT_TRUE(data.save());
    const auto saved = asObject(slurp(file).value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("numLaunch", 0), data.numLaunch);
    EXPECT_EQ(saved->value("uuid", ""), data.uuid);
    if (!object) {
        EXPECT_EQ(slurp(bad), text);
    }
}

void readState(Scene& s, const std::string& text) {
    const fs::path file = s.support() / foundation::StateStore::kFile, bad = file.string() + ".bad";
    fs::remove(bad);
    put(file, text);
    foundation::StateStore store(s.fx.engine().systemListeners(), s.storage, s.logger, s.rng);
    const json& stored = store.stored();
    ASSERT_TRUE(stored.is_object());
    EXPECT_TRUE(stored["numLaunch"].is_number_integer() && stored["numLaunch"] >= 1) << stored["numLaunch"];
    for (const char* key : {"music", "sound"})
        EXPECT_TRUE(!stored.contains(key) || stored[key].is_boolean()) << key;
    EXPECT_EQ(slurp(file), text) << "loading never rewrites the file";
    const auto object = asObject(text);
    if (object) {
        // Keys of the wrong type are saved over with defaults: the file is copied first, whole.
        if (fs::exists(bad)) {
            EXPECT_EQ(slurp(bad), text);
        }
        // A key the store does not look at comes back as it was.
        if (object->contains("creation_time") && !(*object)["creation_time"].is_null()) {
            EXPECT_EQ(store.get("creation_time"), (*object)["creation_time"]);
        }
    } else {
        EXPECT_EQ(slurp(bad), text) << "a file that is no object is kept whole";
    }
    ASSERT_TRUE(store.save());
    EXPECT_EQ(asObject(slurp(file).value_or("")), stored);
    if (!object) {
        EXPECT_EQ(slurp(bad), text);
    }
}

void readDefaultState(Scene& s, const std::string& text) {
    fs::remove(s.support() / foundation::StateStore::kFile);
    put(s.resources.path() / foundation::StateStore::kDefaults, text);
    foundation::StateStore store(s.fx.engine().systemListeners(), s.storage, s.logger, s.rng);
    EXPECT_EQ(store.get("numLaunch"), 1);
    EXPECT_TRUE(store.get("uuid").is_string());
    const auto object = asObject(text);
    for (const char* key : {"music", "sound"}) {
        // A defaults object that leaves a key out leaves it out; any other kind is on.
        if (object && !object->contains(key)) {
            EXPECT_TRUE(store.get(key).is_null()) << key;
            continue;
        }
        const json given = object ? (*object)[key] : json();
        EXPECT_EQ(store.get(key), given.is_boolean() ? given : json(true)) << key;
    }
}

void readSettings(Scene& s, const std::string& text) {
    put(s.resources.path() / foundation::Settings::kFile, text);
    std::vector<std::string> printed;
    // The last argument collects the printed lines, so the test can ask for exactly one message
    // and no more.
    foundation::Settings settings(s.storage, s.logger,
                                  [&](const std::string& line) { printed.push_back(line); });
    const auto value = engine::parseJson(text);
    // A file holding just null decodes, but must be treated like one that does not: absent, with
    // jpg as the image type and one printed line.
    if (!value || value->is_null()) {
        EXPECT_TRUE(settings.isAbsent());
        EXPECT_TRUE(settings.state().is_null());
        EXPECT_EQ(settings.getImageType(), "jpg");
        EXPECT_EQ(printed, std::vector<std::string>{"Couldn't parse settings.json"});
    } else {
        // Any other value counts as decoded, even a number or an array, so the getters below also
        // run on tables that are no object.
        EXPECT_EQ(settings.tableState(), foundation::Settings::TableState::Decoded);
        const json type = settings.getImageType();
        EXPECT_TRUE(type.is_null() || type.is_string()) << type;
    }
    // Every getter answers, whatever the table holds.
    (void)settings.getSoundSettings();
    (void)settings.getMusicArray();
    (void)settings.showSplashImage();
    (void)settings.getAdConfiguration();
    (void)settings.getAnalyticsSettings();
    (void)settings.getAdNetwork("SE", s.logger);
    (void)settings.getButtonSettings();
    (void)settings.getFlurryKey();
    (void)settings.getPackageName();
    (void)settings.getObjectsDir();
    (void)settings.getLevels();
    (void)settings.getFrontTiles();
    (void)settings.getItunesAppLink();
    (void)settings.getGoogleAnalyticsIdentifier("test");
}

void readAppJson(Scene& s, const std::string& text) {
    const char* name = "Classes/Config/app.json";
    put(s.resources.path() / name, text);
    foundation::AppSettings app(s.logger);
    app.init(engine::readJson(s.storage, name, engine::BaseDir::Resource).value_or(nullptr));
    ASSERT_TRUE(app.table().is_object());
    const json& kids = app.get("kids_game");
    EXPECT_TRUE(kids.is_null() || kids.is_boolean()) << kids;
    const json& package = app.get("packageName");
    EXPECT_TRUE(package.is_null() || package.is_string() || package.is_object()) << package;
}

void readTranslations(Scene& s, const std::string& text) {
    put(s.resources.path() / ui::CategoryTranslation::kFile, text);
    // Made anew for each text because loading can change it: without support for "de" the language
    // is expected to have become "en".
    foundation::Locale locale{"de", "de-DE"};
    ui::CategoryTranslation translation(s.storage, s.logger, s.rng, locale, false);
    translation.load();
    ASSERT_TRUE(translation.currentLanguage());
    if (!translation.isLanguageSupported("de")) {
        EXPECT_EQ(locale.localeLanguage, "en");
    }
    ASSERT_TRUE(translation.categories().is_object());
    int asked = 0;
    for (const auto& [category, keys] : translation.categories().items()) {
        // The file decides what a category holds, so one that is not an object has no keys to ask
        // for.
        if (!keys.is_object()) continue;
        for (const auto& [key, texts] : keys.items()) {
            // Holds a round to 64 lookups, as a mutated table may be large. The 65th key ends the
            // function, so the last check below runs for smaller tables only.
            if (++asked > 64) return;
            EXPECT_TRUE(translation.translate(category, key)) << category << "/" << key;
        }
    }
    EXPECT_EQ(translation.translate("no such category", "key"), "");
}

void readDeviceProfile(Scene& s, const std::string& text) {
    const fs::path file = s.fx.dataDir() / "profile.json";
    put(file, text);
    std::string error;
    std::vector<std::string> warnings;
    const auto profile = engine::DeviceProfile::load(file.string(), &error, &warnings);
    if (!profile) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_TRUE(engine::parseJson(text)) << "only a document that decodes gives a profile";
    // A profile written out and read back must equal itself, so whatever load() adjusted has to
    // survive toJson() and fromJson() unchanged.
    EXPECT_EQ(engine::DeviceProfile::fromJson(profile->toJson(), &error), profile) << error;
}

void readScript(Scene&, const std::string& text) {
    std::string error;
    const auto script = app::parseScript(text, &error);
    if (!script) {
        EXPECT_FALSE(error.empty());
        return;
    }
    double last = -1e300;
    for (const app::ScriptAction& action : script->actions) {
        EXPECT_LE(action.at, app::kMaxScriptMs);
        EXPECT_GE(action.at, last) << "kept in time order";
        last = action.at;
        EXPECT_GE(action.line, 1);
    }
}

TEST(JsonReaders, MutatedFilesGiveValuesOrDefaultsAndThePlayersFilesAreNeverLost) {
    struct Row {
        const char* corpus;  // folder under tests/data/fuzz
        int rounds;
        std::function<void(Scene&, const std::string&)> read;
    };
    const Row rows[] = {
        {"data", 600, readData},
        {"state", 600, readState},
        {"default_state", 600, readDefaultState},
        {"settings", 1000, readSettings},
        {"app", 1000, readAppJson},
        {"translations", 1000, readTranslations},
        {"device_profile", 1000, readDeviceProfile},
        {"script", 1000, readScript},
    };
    // One scene serves every row and round, so files stay behind; each reader must write or remove
    // the ones its own checks depend on.
    Scene scene;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.corpus);
        auto corpus =
            testing_support::JsonMutator::readCorpus(fs::path(SCRATCH_TEST_DATA "/fuzz") / row.corpus);
        ASSERT_GE(corpus.size(), 3u);
        // The documents as they are first: valid and near-valid files must pass too.
        for (const std::string& text : corpus) ASSERT_NO_FATAL_FAILURE(row.read(scene, text)) << text;
        // The corpus is moved away here, so the pass over the plain documents has to come first.
        // Each row starts from the same seed, so changing the rounds of one row leaves the texts
        // of the others as they were.
        testing_support::JsonMutator mutator(std::move(corpus), 20261227);
        const auto start = std::chrono::steady_clock::now();
        // The first failure ends the rounds. It also counts for the rows that follow, which then
        // run their plain documents but no mutations.
        for (int round = 0; round < row.rounds && !HasFailure(); ++round) {
            const std::string text = mutator.next();
            // A failed ASSERT in a reader returns from the reader only, so the loop looks at
            // HasFailure() itself and adds the text that caused it.
            row.read(scene, text);
            if (HasFailure()) ADD_FAILURE() << "round " << round << " of " << row.corpus << ": " << text;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("[ fuzz ] %-15s %d rounds in %.2f s\n", row.corpus, row.rounds, took.count());
    }
}

}  // namespace
