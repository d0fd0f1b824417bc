// The package handler: how the saved, shipped and offered lists merge and prune at load, what
// the working entries carry, lookups, the current package and its reward configuration,
// downloads that mark an entry, and saving on suspend.
#include "template_levels/package_handler.hpp"

#include <gtest/gtest.h>

#include "engine/storage/zip_fixture.hpp"
#include "template_levels/download_fixture.hpp"
#include "template_levels/levels_for_packages.hpp"

namespace tmpl {
namespace {

namespace fs = std::filesystem;
using engine::BaseDir;
using nlohmann::json;
using testing_support::fileText;
using testing_support::putFile;

// The tests lay out the lists as files first and then call load(), because the handler merges them
// when it is made. Files written afterwards count at the next load().
class PackageHandlerTest : public testing_support::DownloadFixture {
  protected:
    void ship(const std::string& text) { putFile(packagesDir() / "bundledPackagesConfig.json", text); }
    void offer(const std::string& text) { putFile(packagesDir() / "remotePackagesConfig.json", text); }
    // This is also the file the handler writes on save, so a test can play the part of an earlier
    // run.
    void saved(const std::string& text) { putFile(support() / "packages.json", text); }
    fs::path packagesDir() const { return resources.path() / "assets/packages"; }

    // A fresh handler, as a new launch makes one.
    PackageHandler& load(std::string platform = "google") {
        // The old handler goes before the new one is made. Assignment alone would build the new
        // one first, and for that time two handlers would be attached to the same engine and
        // storage.
        handler.reset();
        handler = std::make_unique<PackageHandler>(
            fx.engine(), fx.storage(), logger, *downloader, std::move(platform),
            [this](const std::string& line) { console.push_back(line); });
        return *handler;
    }
    // The ids of the working list, in order.
    std::vector<std::string> ids() {
        // The conversion to a string throws if an id is not text, so each listing also checks that
        // such entries were left out.
        std::vector<std::string> out;
        for (const auto& entry : handler->getPackages()) out.push_back(entry["id"]);
        return out;
    }
    // This returns a copy, so a test asks again after a change. An unknown id gives null.
    json entry(const std::string& id) {
        for (const auto& e : handler->getPackages())
            if (e["id"] == id) return e;
        return nullptr;
    }

    // Lines of the engine's own log (the storage's) that contain the text.
    int engineLines(const std::string& text) const {
        int n = 0;
        for (const auto& l : fx.logLines()) n += l.message.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> console;
    // Members of the derived class are destroyed before those of its base, so the handler is gone
    // before the engine and downloader it refers to.
    std::unique_ptr<PackageHandler> handler;
};

TEST_F(PackageHandlerTest, FirstStartShipsThenOverlaysAndAppendsTheStoresOffer) {
    ship(R"([{"id": "A", "bundled": true, "name": "a"},
             {"id": "B", "bundled": true, "name": "b", "meta": {"x": 1, "y": 1}, "tags": [1, 2]}])");
    offer(R"({"google": [{"id": "B", "name": "b2", "meta": {"y": 2}, "tags": [3]},
                         {"id": "C", "url": "http://host.test/C.zip", "compressed": true}],
              "apple": [{"id": "D", "url": "http://host.test/D.zip"}]})");
    load();
    EXPECT_EQ(ids(), (std::vector<std::string>{"A", "B", "C"}));
    // The offer is laid over the shipped entry: name is replaced, meta is merged key by key so
    // that x survives, and the array tags is replaced as a whole. Comparing the full entry also
    // shows that no other key was added.
    EXPECT_EQ(entry("B"), json::parse(R"({"id": "B", "bundled": true, "name": "b2", "meta": {"x": 1, "y": 2},
        "tags": [3], "thumbnailDirectory": "resource", "directory": "resource",
        "assetsPath": "assets/packages/B/"})"));
    // C is offered but not shipped, so its contents belong to the documents folder, while its
    // thumbnail still comes with the game. Its assetsPath is relative to documents and so has no
    // assets/packages in front.
    EXPECT_EQ(entry("C")["directory"], "documents");
    EXPECT_EQ(entry("C")["thumbnailDirectory"], "resource");
    EXPECT_EQ(entry("C")["assetsPath"], "C/");

    // The path for lookups has no slash at the end, unlike assetsPath in the entry.
    EXPECT_EQ(handler->getPathToPackage("A"), (FileLocation{"assets/packages/A", BaseDir::Resource}));
    EXPECT_EQ(handler->getPathToPackage("C"), (FileLocation{"C", BaseDir::Documents}));
    EXPECT_EQ(handler->getPathToPackage("D"), std::nullopt) << "offered to another store";
    EXPECT_EQ(lines("/DEBUG:", "[PACKAGE MANAGER] FIND PACKAGE D"), 1);
    // The platform name picks the list in the offer file: C is offered to google alone and is
    // missing here.
    EXPECT_EQ(load("apple").getPackages().size(), 3u) << "A, B and the apple store's D";
}

TEST_F(PackageHandlerTest, TheSavedListKeepsWhatWasDownloadedAndDropsWhatIsNoLongerOffered) {
    // An entry needs a reason to stay: downloaded, shipped or still offered. gone has none, and in
    // false-marks the values false and null count as not set.
    saved(R"([{"id": "gone"},
              {"id": "kept", "downloaded": true, "url": "u"},
              {"id": "B", "name": "old", "extra": 1, "downloaded": false},
              {"id": "still", "note": "saved"},
              {"id": "false-marks", "bundled": false, "downloaded": null}])");
    ship(R"([{"id": "A", "bundled": true}, {"id": "B", "bundled": true, "name": "new"}])");
    offer(R"({"google": [{"id": "still", "url": "http://host.test/still"}, {"id": "C"}]})");
    load();
    // Saved entries come first in their old order, then what is newly shipped, then what is newly
    // offered. B keeps its place although the shipped list updates it.
    EXPECT_EQ(ids(), (std::vector<std::string>{"kept", "B", "still", "A", "C"}));
    EXPECT_EQ(entry("B")["name"], "new");
    // The shipped entry is laid over the saved one, so its name wins while a key it does not have
    // survives.
    EXPECT_EQ(entry("B")["extra"], 1);
    EXPECT_EQ(entry("still")["note"], "saved");
    EXPECT_EQ(entry("still")["url"], "http://host.test/still");
    EXPECT_EQ(entry("kept")["directory"], "documents");
}

TEST_F(PackageHandlerTest, WithoutAnOfferOnlyShippedAndDownloadedPackagesStay) {
    // Each of these must count as no offer. Two of them contain the id new in a place that does
    // not apply, and the saved list has new as well, so reading them by mistake would keep that
    // entry.
    const std::optional<std::string> remotes[] = {
        std::nullopt,
        "{}",
        R"({"google": []})",
        R"({"google": "C"})",
        R"({"apple": [{"id": "new"}]})",
        "not json",
        R"([{"id": "new"}])",
    };
    for (const auto& remote : remotes) {
        SCOPED_TRACE(remote.value_or("(no file)"));
        // Without this the first case would depend on leftovers, as later cases write the file
        // only if they have text for it.
        fs::remove(packagesDir() / "remotePackagesConfig.json");
        if (remote) offer(*remote);
        saved(R"([{"id": "left", "url": "u"}, {"id": "kept", "downloaded": true}, {"id": "new"}])");
        ship(R"([{"id": "A", "bundled": true}])");
        load();
        // left was saved but neither downloaded nor shipped, so it falls away as soon as the offer
        // is gone.
        EXPECT_EQ(ids(), (std::vector<std::string>{"kept", "A"}));
    }
}

TEST_F(PackageHandlerTest, BadListsCountAsEmptyAndBadEntriesAreLeftOutWithOneLine) {
    struct Case {
        const char* what;
        std::optional<std::string> saved, shipped;
        std::vector<std::string> ids;
        std::string said;
    } cases[] = {
        {"no files at all", std::nullopt, std::nullopt, {}, ""},
        {"a saved list that is not JSON", "[{", R"([{"id": "A", "bundled": true}])", {"A"}, "cannot decode"},
        {"a saved object", R"({"id": "X"})", R"([{"id": "A", "bundled": true}])", {"A"}, "holds no list"},
        {"a shipped object",
         std::nullopt,
         R"({"A": {"bundled": true}})",
         {},
         "shipped package list is not a list"},
        {"entries without a text id",
         R"([{"id": 7, "bundled": true}, "A", null, {"id": "K", "downloaded": true}])",
         R"([{"bundled": true}, {"id": "A", "bundled": true}])",
         {"K", "A"},
         "left out 3 entries of the saved package list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing both files keeps a case that has no text for one of them from reading the list
        // of the case before.
        fs::remove(support() / "packages.json");
        fs::remove(packagesDir() / "bundledPackagesConfig.json");
        if (c.saved) saved(*c.saved);
        if (c.shipped) ship(*c.shipped);
        logged.clear();
        load();
        EXPECT_EQ(ids(), c.ids);
        if (!c.said.empty()) {
            // The message may come from the handler or from the storage, so both logs are added
            // up. Each text belongs to one case, which matters because the engine's log is not
            // cleared here.
            EXPECT_EQ(lines(c.said) + engineLines(c.said), 1);
        }
        // A list that cannot be used is no reason for an error line, since the handler goes on
        // with an empty one.
        EXPECT_EQ(lines("/ERROR:"), 0);
    }
    // This reads the log of the last case, the only one left after the clearing in each round.
    // There the saved list loses the entries with id 7, the bare text and null, and the shipped
    // list the one without an id.
    EXPECT_EQ(lines("left out 1 entry of the shipped package list"), 1);
}

TEST_F(PackageHandlerTest, TheCurrentPackage) {
    ship(R"([{"id": "A", "bundled": true}])");
    load();
    // The name set here is not in the list. With a single package the handler does not go by the
    // name at all.
    handler->setCurrentPackage("other");
    ASSERT_TRUE(handler->getCurrentPackage());
    EXPECT_EQ((*handler->getCurrentPackage())["id"], "A") << "the only package is always current";

    ship(R"([{"id": "A", "bundled": true}, {"id": "B", "bundled": true}])");
    // The new handler starts without a current package, and with two in the list there is no
    // longer an obvious one.
    load();
    logged.clear();
    EXPECT_EQ(handler->getCurrentPackage(), std::nullopt) << "none set yet";
    EXPECT_EQ(lines("/DEBUG:", "[PACKAGE MANAGER] GET PACKAGE : PACKAGE NOT FOUND"), 1);
    handler->setCurrentPackage("B");
    EXPECT_EQ((*handler->getCurrentPackage())["id"], "B");
    // An unknown id is accepted without complaint and also replaces B, so the lookup afterwards
    // finds nothing.
    handler->setCurrentPackage("Z");
    EXPECT_EQ(handler->getCurrentPackage(), std::nullopt);
}

TEST_F(PackageHandlerTest, TheRewardConfigurationComesFromThePackagesOwnFolder) {
    ship(R"([{"id": "A", "bundled": true}])");
    saved(
        R"([{"id": "C", "downloaded": true}, {"id": "E", "downloaded": true}, {"id": "F", "downloaded": true}])");
    putFile(packagesDir() / "A/particlesConfig.json", R"({"from": "resource"})");
    putFile(docs() / "C/particlesConfig.json", R"({"from": "documents"})");
    putFile(docs() / "F/particlesConfig.json", "{not json");
    // The same file name in the documents folder is a decoy: A is bundled, so its configuration
    // must come from the resources.
    putFile(docs() / "A/particlesConfig.json", R"({"from": "the wrong folder"})");
    load();
    EXPECT_EQ(handler->getCurrentRewardConfig(), std::nullopt) << "no current package";
    // null stands for no configuration. E has no file and F has one that does not decode; the
    // caller sees no difference between them.
    const std::pair<std::string, json> cases[] = {
        {"A", {{"from", "resource"}}}, {"C", {{"from", "documents"}}}, {"E", nullptr}, {"F", nullptr}};
    for (const auto& [id, expected] : cases) {
        SCOPED_TRACE(id);
        handler->setCurrentPackage(id);
        auto config = handler->getCurrentRewardConfig();
        if (expected.is_null())
            EXPECT_EQ(config, std::nullopt);
        else
            EXPECT_EQ(config, expected);
    }
}

TEST_F(PackageHandlerTest, ADownloadMarksTheEntryAndTheMarkIsSavedOnSuspend) {
    ship(R"([{"id": "A", "bundled": true}])");
    offer(R"({"google": [{"id": "C", "url": "http://host.test/C.zip", "compressed": true}]})");
    load();
    const fs::path made = resources.path() / "C.zip";
    // The archive holds a folder named after the package. Unpacked into documents it gives
    // C/particlesConfig.json, where the lookup of the reward configuration goes.
    testing_support::writeZip(made, {{.name = "C/particlesConfig.json", .data = R"({"stars": 3})"}});
    // The answer has to be set before the download starts, as the request is served from it.
    fake->answer(200, fileText(made));
    std::vector<double> fractions;
    std::vector<json> done;
    handler->download(
        "C", [&](double f) { fractions.push_back(f); }, [&](const json& e) { done.push_back(e); });
    // The download ends in a later frame, so the test turns frames until the callback has run.
    ASSERT_TRUE(frameUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done[0]["downloaded"], true);
    EXPECT_EQ(entry("C")["downloaded"], true);
    EXPECT_EQ(fractions, std::vector<double>{1.0});
    // The fraction 1.0 is shown on the console as a percentage, 1.0 * 100.
    EXPECT_EQ(console, std::vector<std::string>{"CURRENT PROGRESS 100 %"});
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].url, "http://host.test/C.zip");
    handler->setCurrentPackage("C");
    EXPECT_EQ(handler->getCurrentRewardConfig(), json({{"stars", 3}}));

    // The mark so far exists in memory alone; the suspend event is what writes the list.
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationSuspend});
    const json written = json::parse(fileText(support() / "packages.json"));
    ASSERT_EQ(written.size(), 2u);
    // The working list is A, then C, and the file keeps that order.
    EXPECT_EQ(written[1]["downloaded"], true);

    // No longer offered at the next start, but downloaded: it stays, in the documents folder.
    offer("{}");
    load();
    // The offer that brought C is gone, so the mark read back from the saved list is all that
    // keeps it.
    EXPECT_EQ(ids(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(handler->getPathToPackage("C"), (FileLocation{"C", BaseDir::Documents}));
}

TEST_F(PackageHandlerTest, AFailedDownloadStillAnswersWithTheEntryUnmarked) {
    offer(R"({"google": [{"id": "C", "url": "http://host.test/C.zip", "compressed": true},
                         {"id": "P", "url": "http://host.test/P.bin"}]})");
    load();
    fake->answer(404, "no such package");
    std::vector<json> done;
    handler->download("C", {}, [&](const json& e) { done.push_back(e); });
    ASSERT_TRUE(frameUntil([&] { return !done.empty(); }));
    // The callback runs on failure as well, so a caller must look for the mark to know whether the
    // package arrived.
    EXPECT_FALSE(done[0].contains("downloaded"));
    EXPECT_FALSE(entry("C").contains("downloaded"));
    EXPECT_TRUE(testing_support::snapshot(docs()).empty()) << "a 404 never touches the documents folder";

    handler->download("nope", {}, [&](const json& e) { done.push_back(e); });
    fx.frame();
    // The one request is the one answered with 404. For an unknown id the callback is not called
    // either, so done stays at one.
    EXPECT_EQ(fake->requests().size(), 1u) << "an id not in the list does nothing";
    EXPECT_EQ(done.size(), 1u);

    // Gone before the answer: nothing is called.
    fake->answer(200, "bytes");
    handler->download("P", {}, [&](const json& e) { done.push_back(e); });
    // The handler goes while the request is still open. The answer arrives in the next frame and
    // must not reach the callback, which would work on an object that no longer exists.
    handler.reset();
    fx.frame();
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(PackageHandlerTest, TheLevelLoaderFindsPackagesThroughIt) {
    ship(R"([{"id": "A", "bundled": true}])");
    saved(R"([{"id": "C", "downloaded": true}])");
    putFile(packagesDir() / "A/levels.json", R"({"levels": ["a1"]})");
    putFile(docs() / "C/levels.json", R"({"levels": ["c1", "c2"]})");
    load();
    // The handler's lookup has the form of the loader's location callback, so the two fit together
    // directly. A package it does not find becomes a missing list at the loader.
    LevelsForPackages levels(fx.storage(), logger,
                             [this](const std::string& id) { return handler->getPathToPackage(id); });
    EXPECT_EQ(levels.getLevels("A"), json({"a1"}));
    EXPECT_EQ(levels.getLevels("C"), json({"c1", "c2"}));
    EXPECT_EQ(levels.getLevels("Z"), std::nullopt);
}

TEST_F(PackageHandlerTest, TheLastEntryOfAnIdIsTheOneUsed) {
    // Both entries are downloaded, so both survive the pruning and only the choice between them is
    // tested.
    saved(R"([{"id": "P", "downloaded": true, "url": "http://host.test/first"},
              {"id": "P", "downloaded": true, "url": "http://host.test/second"}])");
    load();
    handler->download("P");
    fx.frame();
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].url, "http://host.test/second");
}

TEST_F(PackageHandlerTest, AListThatCannotBeSavedStaysInMemory) {
    ship(R"([{"id": "A", "bundled": true}])");
    load();
    // Writing a file fails where a folder has its name. The folder is made after load(), so the
    // handler has started normally.
    fs::create_directories(support() / "packages.json");  // a folder where the file goes
    logged.clear();
    EXPECT_FALSE(handler->save());
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationExit});
    // One line comes from the direct call and one from the exit event, which saves as suspend does
    // and has no caller to give the result to.
    EXPECT_EQ(lines("/ERROR:", "[PACKAGE MANAGER] REMOTE PACKAGE CONFIG COULD NOT BE SAVED"), 2);
    EXPECT_EQ(ids(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace tmpl
