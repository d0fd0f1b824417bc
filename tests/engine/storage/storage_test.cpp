/*
 * Drives Storage against a real folder tree on disk and checks three things after a call: its
 * result, what is left on disk, and which log lines it added. The fixture's hook gathers those
 * lines, so many tests clear them before a step and then count exactly one. readJson and writeJson
 * take a name and a base folder and go through the name check, while readFile and writeFileAtomic
 * take a finished path. One Storage remembers refused names and unreadable files, so the order of
 * steps within a test matters. The last test uses its own log to check the source position
 * attached to each line.
 */
#include "engine/storage/storage.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <source_location>
#include <string>
#include <vector>

#include "engine/storage/json_file.hpp"
#include "support/engine_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owns its strings because the hook is handed string views, which need not outlive the call, while
// the tests read the lines later.
struct LogLine {
    LogLevel level;
    std::string channel;
    std::string message;
};

// Gives each test its own root folder, log and Storage, so nothing remembered or written by one
// test reaches the next. Members are destroyed in reverse order: m_storage goes first, while the
// log it was given and the m_lines its hook fills still exist.
class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place and creates the folder, so the template
        // has to be a writable string and m_root is taken from it only afterwards.
        std::string dir = (fs::temp_directory_path() / "storage-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_root = dir;
        // Hooked up before Storage exists, so a line logged while it is built or makes its folders
        // is caught too. Tests that expect exactly one line without clearing first rely on this
        // setup being silent.
        m_log.setHook([this](LogLevel level, std::string_view channel, std::string_view message) {
            m_lines.push_back({level, std::string(channel), std::string(message)});
        });
        fs::create_directories(m_root / "resources");
        m_storage =
            std::make_unique<Storage>(StorageDirs::forDataDir(m_root / "resources", m_root / "data"), m_log);
        // Tests put files straight into the documents folder without creating it, so this call has
        // to have made it.
        ASSERT_TRUE(m_storage->ensureDirs());
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights again, since remove_all cannot delete entries of a folder
        // that lacks write permission. The error_code overload matters because tests that never
        // make this folder also come through here, and the throwing one would fail them.
        fs::permissions(m_root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(m_root, ec);
    }

    // Plants a file without going through Storage, which therefore has no record of it. The stream
    // is a temporary, closed at the end of the statement, so the bytes are on disk before the next
    // step.
    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Reads raw bytes, zero bytes and line ends included. A missing file also yields an empty
    // string, so a test for empty content needs a separate proof that the file exists.
    static std::string get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root;
    Log m_log;
    std::vector<LogLine> m_lines;
    std::unique_ptr<Storage> m_storage;
};

TEST(StorageDirsTest, DataDirHoldsTheThreeWritableFolders) {
    // Only paths are computed here; neither folder has to exist. The resource folder stays apart
    // from the data folder.
    const StorageDirs dirs = StorageDirs::forDataDir("/res", "/d");
    EXPECT_EQ(dirs.resource, fs::path("/res"));
    EXPECT_EQ(dirs.documents, fs::path("/d/documents"));
    EXPECT_EQ(dirs.applicationSupport, fs::path("/d/application-support"));
    EXPECT_EQ(dirs.temporary, fs::path("/d/temporary"));
}

TEST(StorageDirsTest, UserDirsFollowXdgAndIgnoreRelativeValues) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* data;
        const char* cache;
    };
    // The last case shows the fallback: the relative "rel/data" is passed over and the data folder
    // is built from HOME, giving /home/kid/.local/share/App.
    const std::vector<Case> cases = {
        {{{"HOME", "/home/kid"}}, "/home/kid/.local/share/App", "/home/kid/.cache/App"},
        {{{"HOME", "/home/kid"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}},
         "/x/data/App",
         "/x/cache/App"},
        {{{"HOME", "/home/kid"}, {"XDG_DATA_HOME", "rel/data"}, {"XDG_CACHE_HOME", ""}},
         "/home/kid/.local/share/App",
         "/home/kid/.cache/App"},
    };
    for (const Case& c : cases) {
        // Stands in for the process environment, so the result does not depend on the machine. An
        // unset variable is nullopt, which stays distinct from one set to an empty value.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        const StorageDirs dirs = StorageDirs::forUser("/res", "App", env);
        EXPECT_EQ(dirs.documents, fs::path(c.data) / "documents") << c.data;
        EXPECT_EQ(dirs.applicationSupport, fs::path(c.data) / "application-support") << c.data;
        // Temporary files follow the cache folder and not the data folder: with XDG_CACHE_HOME at
        // /x/cache they go to /x/cache/App/temporary.
        EXPECT_EQ(dirs.temporary, fs::path(c.cache) / "temporary") << c.cache;
    }
}

TEST_F(StorageTest, PathForJoinsNamesInsideTheBase) {
    const fs::path docs = m_root / "data" / "documents";
    EXPECT_EQ(m_storage->pathFor("", BaseDir::Documents), docs);
    EXPECT_EQ(m_storage->pathFor("state.json", BaseDir::Documents), docs / "state.json");
    // A ".." is fine as long as the name ends up inside the base. Path equality compares element
    // by element, so the result must come back already normalised; no packs folder exists here,
    // and none is needed.
    EXPECT_EQ(m_storage->pathFor("packs/../state.json", BaseDir::Documents), docs / "state.json");
    EXPECT_EQ(m_storage->pathFor("Classes/Config/settings.json", BaseDir::Resource),
              m_root / "resources" / "Classes/Config/settings.json");
    EXPECT_TRUE(fs::is_directory(m_storage->pathFor("", BaseDir::ApplicationSupport)));
    EXPECT_TRUE(fs::is_directory(m_storage->pathFor("", BaseDir::Temporary)));
}

TEST_F(StorageTest, NamesThatLeaveTheBaseAreRefusedWithOneLine) {
    const fs::path docs = m_root / "data" / "documents";
    fs::create_directories(m_root / "outside");
    put(m_root / "outside" / "x.json", "{}");
    // Two ways out by link: a linked folder in the middle of a name, and a link as its last part.
    // Neither name contains "..", so checking the text alone would let both pass.
    fs::create_symlink(m_root / "outside", docs / "away");
    fs::create_symlink(m_root / "outside" / "x.json", docs / "linked.json");
    struct Case {
        const char* name;
        BaseDir base;
        const char* why;
    };
    const Case cases[] = {
        {"../../etc/passwd", BaseDir::Resource, "it leads outside the resource folder"},
        {"../x.json", BaseDir::Documents, "it leads outside the documents folder"},
        {"packs/../../x.json", BaseDir::ApplicationSupport,
         "it leads outside the application support folder"},
        {"/etc/passwd", BaseDir::Resource, "an absolute name leaves the resource folder"},
        {"away/x.json", BaseDir::Documents, "it leads through a link outside the documents folder"},
        {"linked.json", BaseDir::Documents, "it leads through a link outside the documents folder"},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh pair of name and base, so each is a first refusal and must add
        // its line.
        m_lines.clear();
        EXPECT_EQ(m_storage->pathFor(c.name, c.base), fs::path()) << c.name;
        ASSERT_EQ(m_lines.size(), 1u) << c.name;
        EXPECT_EQ(m_lines[0].channel, "storage");
        EXPECT_EQ(m_lines[0].message, std::string("refusing the name \"") + c.name + "\": " + c.why);
    }
    // Reads and writes through a refused name do nothing and add no line of their own; a name
    // refused before is not refused aloud again.
    m_lines.clear();
    EXPECT_EQ(engine::readJson(*m_storage, "../x.json", BaseDir::Documents), std::nullopt);
    EXPECT_TRUE(m_lines.empty());
    // This name was not among the cases, so it brings the one line counted below. From
    // data/documents two steps up is the root, hence the check that no x.json appeared there.
    EXPECT_FALSE(engine::writeJson(*m_storage, "../../x.json", {{"a", 1}}, BaseDir::Documents));
    EXPECT_FALSE(fs::exists(m_root / "x.json"));
    EXPECT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(get(m_root / "outside" / "x.json"), "{}");
}

TEST_F(StorageTest, HostileFilesAreRefusedWithOneLineNamingThem) {
    const fs::path docs = m_root / "data" / "documents";
    fs::create_directories(docs / "folder.json");
    // Nobody ever opens the other end, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((docs / "pipe.json").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", docs / "zero.json");
    // One MiB over the cap, which is why the refusal speaks of 5.0 MB against 4.0 MB. Blanks alone
    // are not valid JSON either, so the text of the line shows that size was judged first.
    put(docs / "big.json", std::string(kMaxJsonFileBytes + (1 << 20), ' '));
    // Balanced brackets, 200000 bytes in all and so under the size cap: depth is the only thing
    // wrong with it.
    put(docs / "deep.json", std::string(100000, '[') + std::string(100000, ']'));
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"folder.json", "it is a folder"},
        {"pipe.json", "it is a named pipe"},               // and does not wait for a writer
        {"zero.json", "it leads through a link outside"},  // pathFor sees where the link goes
        {"big.json", "5.0 MB is more than the 4.0 MB such a file may be"},
        {"deep.json", "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        m_lines.clear();
        EXPECT_EQ(engine::readJson(*m_storage, c.name, BaseDir::Documents), std::nullopt) << c.name;
        ASSERT_EQ(m_lines.size(), 1u) << c.name;
        EXPECT_EQ(m_lines[0].level, LogLevel::Warning);
        EXPECT_NE(m_lines[0].message.find(c.name), std::string::npos) << m_lines[0].message;
        EXPECT_NE(m_lines[0].message.find(c.says), std::string::npos) << m_lines[0].message;
    }
    // Read by path, the link's target is what is checked, after opening.
    m_lines.clear();
    EXPECT_EQ(m_storage->readFile(docs / "zero.json"), std::nullopt);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].message, "cannot read " + (docs / "zero.json").string() + ": it is a device");
    // A file that could not be read is not replaced in that run: defaults written over it
    // would lose what the player kept there.
    m_lines.clear();
    // Depends on the failed read of big.json in the loop above, made through the same Storage. The
    // size check then shows that the old file is still whole.
    EXPECT_FALSE(m_storage->writeFileAtomic(docs / "big.json", "{}"));
    EXPECT_EQ(fs::file_size(docs / "big.json"), kMaxJsonFileBytes + (1 << 20));
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].message, "keeping " + (docs / "big.json").string() +
                                      " as it is: it could not be read in this run, so it is not replaced");
    // The cap is the caller's to choose for other kinds of file.
    EXPECT_TRUE(m_storage->readFile(docs / "big.json", 2 * kMaxJsonFileBytes));
}

TEST_F(StorageTest, NewFilesTakeTheUsualModeNotADamagedOne) {
    const fs::path docs = m_root / "data" / "documents";
    // The umask belongs to the whole process, so it is fixed for a predictable result and put back
    // after the writes. With 022 a usual new file gets 0666 less 022, that is 0644.
    const mode_t old = ::umask(022);
    put(docs / "locked.json", "{}");
    // With no permission bits at all the file is treated as damaged: it is replaced and its mode
    // is not carried over. Compare 0444, which makes a write refuse, and 0640, which a write
    // keeps.
    fs::permissions(docs / "locked.json", fs::perms::none);
    EXPECT_TRUE(m_storage->writeFileAtomic(docs / "new.json", "{}"));
    EXPECT_TRUE(m_storage->writeFileAtomic(docs / "locked.json", "{}"));
    ::umask(old);
    const auto usual =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    EXPECT_EQ(fs::status(docs / "new.json").permissions(), usual);
    EXPECT_EQ(fs::status(docs / "locked.json").permissions(), usual);
}

// A player's file made read-only is kept as it is, mode and bytes, with one line for the run.
TEST_F(StorageTest, AReadOnlyFileIsKeptAsItIs) {
    const fs::path docs = m_root / "data" / "documents";
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    put(docs / "data.json", "kept");
    fs::permissions(docs / "data.json", readOnly);
    // Two attempts but one line in total: the refusal is repeated, the message is not. The folder
    // listing further down shows that no temporary file stays behind either.
    EXPECT_FALSE(m_storage->writeFileAtomic(docs / "data.json", "new"));
    EXPECT_FALSE(m_storage->writeFileAtomic(docs / "data.json", "newer"));
    EXPECT_EQ(get(docs / "data.json"), "kept");
    EXPECT_EQ(fs::status(docs / "data.json").permissions(), readOnly);
    EXPECT_EQ(m_storage->listDir(docs), std::vector<std::string>{"data.json"});
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].message, "keeping " + (docs / "data.json").string() +
                                      " as it is: it is read-only, so it is not replaced");
}

// A link that leads nowhere gives way to a file of its own, and the line keeps where it led;
// nothing is written where it pointed, though a file could be made there.
TEST_F(StorageTest, ADanglingLinkIsReplacedNeverWrittenThrough) {
    const fs::path docs = m_root / "data" / "documents";
    // The folder of the target exists, so a write that followed the link would succeed and create
    // the file there.
    const fs::path target = m_root / "data" / "elsewhere.json";
    fs::create_symlink(target, docs / "state.json");
    ASSERT_TRUE(m_storage->writeFileAtomic(docs / "state.json", "new"));
    // symlink_status looks at the entry itself. Plain status would follow a link and report a
    // regular file even if the write had gone through it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(docs / "state.json")));
    EXPECT_EQ(get(docs / "state.json"), "new");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].message, (docs / "state.json").string() + " was a link to " + target.string() +
                                      ", which leads nowhere; the new file takes its place");
}

TEST_F(StorageTest, StaleTemporaryFilesOfOurOwnPatternAreRemoved) {
    const fs::path docs = m_root / "data" / "documents", support = m_root / "data" / "application-support";
    // The pattern is a leading dot, the file's name, ".tmp-" and six letters or digits. Of the
    // names kept below, "abc" is too short, "abc!ef" has a character outside that set, and
    // "state.json.tmp-abcdef" lacks the dot.
    for (const char* name : {".state.json.tmp-a1B2c3", ".data.json.tmp-ZZZZZZ"}) put(support / name, "half");
    put(docs / ".data.json.tmp-000000", "");
    // Not ours: another pattern, a name of ours too short, a folder and a link of our pattern.
    for (const char* name : {"state.json", ".state.json.tmp-abc", "state.json.tmp-abcdef", ".x.tmp-abc!ef"})
        put(docs / name, "keep");
    fs::create_directories(docs / ".dir.tmp-abcdef");
    fs::create_symlink(docs / "state.json", docs / ".link.tmp-abcdef");

    // Two from application support and one from documents. The temporary folder had none and so
    // adds no line.
    EXPECT_EQ(m_storage->removeStaleTempFiles(), 3u);
    EXPECT_TRUE(m_storage->listDir(support).empty());
    EXPECT_EQ(m_storage->listDir(docs),
              (std::vector<std::string>{".dir.tmp-abcdef", ".link.tmp-abcdef", ".state.json.tmp-abc",
                                        ".x.tmp-abc!ef", "state.json", "state.json.tmp-abcdef"}));
    EXPECT_EQ(m_lines.size(), 2u);  // a line per folder that had any
    EXPECT_EQ(m_storage->removeStaleTempFiles(), 0u);
}

TEST_F(StorageTest, AtomicWriteReplacesContentKeepsModeAndLeavesNoTempFiles) {
    const fs::path docs = m_storage->pathFor("", BaseDir::Documents);
    const fs::path file = docs / "data.json";

    ASSERT_TRUE(m_storage->writeFileAtomic(file, "first"));
    EXPECT_EQ(get(file), "first");
    // Sets 0640, which differs from the 0644 usual for new files under a 022 umask, so the check
    // after the next write can tell a kept mode from a fresh one.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The length is spelled out because a plain literal would end at the zero byte: 6 + 1 + 5
    // makes 12.
    ASSERT_TRUE(m_storage->writeFileAtomic(file, std::string("second\0bytes", 12)));
    EXPECT_EQ(get(file), std::string("second\0bytes", 12));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(m_storage->writeFileAtomic(file, ""));
    EXPECT_EQ(get(file), "");
    // Also proves that the emptied file still exists, which get alone could not show.
    EXPECT_EQ(m_storage->listDir(docs), std::vector<std::string>{"data.json"});
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(StorageTest, FailedWriteLeavesOldFilesAndNoTempFiles) {
    const fs::path docs = m_storage->pathFor("", BaseDir::Documents);
    put(docs / "old.txt", "old");
    // The inner folder makes a replaced or emptied target visible in the last listing.
    fs::create_directories(docs / "folder" / "inside");

    // No such folder; a path through a regular file; a target that is a folder (the rename fails
    // after the temporary file was written).
    const std::vector<fs::path> targets = {docs / "missing" / "a.txt", docs / "old.txt" / "a.txt",
                                           docs / "folder"};
    for (const fs::path& target : targets) {
        m_lines.clear();
        EXPECT_FALSE(m_storage->writeFileAtomic(target, "new")) << target;
        ASSERT_EQ(m_lines.size(), 1u) << target;
        EXPECT_EQ(m_lines[0].level, LogLevel::Warning);
        EXPECT_EQ(m_lines[0].channel, "storage");
        EXPECT_NE(m_lines[0].message.find(target.string()), std::string::npos) << m_lines[0].message;
    }
    EXPECT_EQ(get(docs / "old.txt"), "old");
    EXPECT_EQ(m_storage->listDir(docs), (std::vector<std::string>{"folder", "old.txt"}));
    EXPECT_EQ(m_storage->listDir(docs / "folder"), std::vector<std::string>{"inside"});
}

TEST_F(StorageTest, WriteIntoReadOnlyFolderKeepsOldFile) {
    // Root is not held back by permission bits, so the write would succeed and the test would fail
    // for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path locked = m_root / "locked";
    fs::create_directories(locked);
    put(locked / "state.json", "old");
    // Owner may list and enter but not create entries. The file itself stays writable, so the
    // refusal comes from the folder, where the replacement has to be made.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_FALSE(m_storage->writeFileAtomic(locked / "state.json", "new"));
    EXPECT_EQ(get(locked / "state.json"), "old");
    EXPECT_EQ(m_storage->listDir(locked), std::vector<std::string>{"state.json"});
    EXPECT_EQ(m_lines.size(), 1u);
}

TEST_F(StorageTest, ReadJsonOfMissingBrokenAndValidFiles) {
    const fs::path docs = m_storage->pathFor("", BaseDir::Documents);
    put(docs / "broken.json", "{\"packs\": [1, 2");
    put(docs / "empty.json", "");
    put(docs / "good.json", "{\"packs\": [1, 2], \"music\": false}");

    // A missing file is an ordinary answer and stays silent, unlike a file that is there but
    // cannot be parsed.
    EXPECT_EQ(engine::readJson(*m_storage, "missing.json", BaseDir::Documents), std::nullopt);
    EXPECT_TRUE(m_lines.empty());

    for (const char* name : {"broken.json", "empty.json"}) {
        m_lines.clear();
        EXPECT_EQ(engine::readJson(*m_storage, name, BaseDir::Documents), std::nullopt) << name;
        ASSERT_EQ(m_lines.size(), 1u) << name;
        EXPECT_EQ(m_lines[0].level, LogLevel::Warning);
        EXPECT_EQ(m_lines[0].channel, "storage");
        EXPECT_NE(m_lines[0].message.find(name), std::string::npos) << m_lines[0].message;
        EXPECT_NE(m_lines[0].message.find("parse"), std::string::npos) << m_lines[0].message;
    }

    m_lines.clear();
    auto good = engine::readJson(*m_storage, "good.json", BaseDir::Documents);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, nlohmann::json::parse(R"({"packs": [1, 2], "music": false})"));
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(StorageTest, WriteJsonRoundTripsAndRefusesTheResourceTree) {
    const nlohmann::json value = {{"numLaunch", 2}, {"name", "Ada"}, {"packs", {{"a", true}}}};
    ASSERT_TRUE(engine::writeJson(*m_storage, "data.json", value, BaseDir::ApplicationSupport));
    EXPECT_EQ(engine::readJson(*m_storage, "data.json", BaseDir::ApplicationSupport), value);

    // Writing to the resource tree is logged as an Error, where failed reads and failed file
    // writes in these tests are Warnings.
    EXPECT_FALSE(engine::writeJson(*m_storage, "data.json", value, BaseDir::Resource));
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].level, LogLevel::Error);
    EXPECT_EQ(m_lines[0].channel, "storage");
    EXPECT_FALSE(m_storage->exists(m_storage->pathFor("data.json", BaseDir::Resource)));

    // A string that is not UTF-8 must not throw out of the writer.
    EXPECT_TRUE(
        engine::writeJson(*m_storage, "odd.json", {{"name", std::string("\xff\xfe")}}, BaseDir::Temporary));
    // Only checks that the file parses again. The value is not compared, since the bytes ff fe
    // cannot appear in valid UTF-8 and so do not come back as they were.
    EXPECT_TRUE(engine::readJson(*m_storage, "odd.json", BaseDir::Temporary));
}

TEST_F(StorageTest, FileHelpers) {
    const fs::path tmp = m_storage->pathFor("", BaseDir::Temporary);
    EXPECT_TRUE(m_storage->makeDirs(tmp / "a" / "b"));
    // Repeated on purpose: folders that already exist count as success.
    EXPECT_TRUE(m_storage->makeDirs(tmp / "a" / "b"));
    put(tmp / "z.txt", "z");
    put(tmp / "m.txt", "m");
    // Sorted by name although z.txt was made first, and limited to direct children: "a" is listed,
    // "b" inside it is not.
    EXPECT_EQ(m_storage->listDir(tmp), (std::vector<std::string>{"a", "m.txt", "z.txt"}));
    EXPECT_TRUE(m_storage->listDir(tmp / "nowhere").empty());

    EXPECT_TRUE(m_storage->exists(tmp / "m.txt"));
    EXPECT_TRUE(m_storage->removeFile(tmp / "m.txt"));
    EXPECT_FALSE(m_storage->exists(tmp / "m.txt"));
    // Removing what is not there returns false but logs nothing, as the empty m_lines below
    // confirms.
    EXPECT_FALSE(m_storage->removeFile(tmp / "m.txt"));
    EXPECT_EQ(m_storage->readFile(tmp / "z.txt"), "z");
    EXPECT_EQ(m_storage->readFile(tmp / "m.txt"), std::nullopt);
    EXPECT_TRUE(m_lines.empty());

    // A file in the way of a new folder, and a folder read as a file, are logged failures.
    EXPECT_FALSE(m_storage->makeDirs(tmp / "z.txt" / "c"));
    // One line from this read and one from makeDirs above give the two counted next.
    EXPECT_EQ(m_storage->readFile(tmp / "a"), std::nullopt);
    EXPECT_EQ(m_lines.size(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A storage line names the call that asked for the file, so the log points at the module that
// read it rather than at the storage's own code.
TEST(StoragePositionTest, EveryLineNamesTheCallersPosition) {
    testing_support::TempDir dir;
    Log log;
    std::vector<std::pair<std::string, unsigned>> at;
    // This hook takes a fourth argument, the source position. Only the last part of the file name
    // is kept, because the full one depends on how the build names its sources.
    log.setHook([&](LogLevel, std::string_view, std::string_view, const std::source_location& where) {
        at.emplace_back(fs::path(where.file_name()).filename().string(), where.line());
    });
    Storage storage(StorageDirs::forDataDir(dir.path() / "resources", dir.path() / "data"), log);
    // Has to be silent as well: any line logged here would land in the list ahead of the five
    // expected ones.
    ASSERT_TRUE(storage.ensureDirs());
    std::ofstream(dir.path() / "data/documents/broken.json") << "{";
    fs::create_directories(dir.path() / "data/documents/folder.json");

    // The anchor for the numbers below: the five calls must follow directly, one to a line and in
    // this order. A blank line, a comment or a wrapped call among them shifts the offsets. Each
    // call must also log exactly once.
    const unsigned line = std::source_location::current().line();
    (void)engine::readJson(storage, "broken.json", BaseDir::Documents);
    (void)engine::readJson(storage, "../outside.json", BaseDir::Documents);
    (void)engine::readJson(storage, "folder.json", BaseDir::Documents);
    (void)engine::writeJson(storage, "x.json", nlohmann::json::object(), BaseDir::Resource);
    (void)storage.writeFileAtomic(dir.path() / "no-such-folder/x.json", "{}");
    // In order: a parse error, a refused name, a folder read as a file, a write to the resource
    // tree, and a write into a folder that does not exist.
    const std::vector<std::pair<std::string, unsigned>> expected = {{"storage_test.cpp", line + 1},
                                                                    {"storage_test.cpp", line + 2},
                                                                    {"storage_test.cpp", line + 3},
                                                                    {"storage_test.cpp", line + 4},
                                                                    {"storage_test.cpp", line + 5}};
    EXPECT_EQ(at, expected);
}

}  // namespace
}  // namespace engine
