// Zip extraction: what an archive puts where, the archives that are refused whole (names that
// climb out, links, bombs, broken files, clashes with the folder), and that a refusal leaves
// the folder as it was; then the extractor that answers on the frame thread.
#include "engine/storage/zip_archive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/storage/zip_fixture.hpp"
#include "support/engine_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::noise;
using testing_support::snapshot;
using testing_support::writeZip;
using Entry = testing_support::ZipEntry;
using Kind = Entry::Kind;

// The temporary stream is flushed and closed at the end of this statement, so the bytes are on
// disk when put() returns. It replaces an existing file but creates no folders, so the parent has
// to be there first.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string, so a check for content that must not be
// empty also proves that the file exists.
std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes this thread has handed to write() so far, as the kernel counts them.
std::uint64_t bytesWritten() {
    // thread-self is the calling thread, so the count covers only work done on it. That is why the
    // tests that measure writes call unzipInto() directly and not through an extractor. Reading
    // this file adds nothing to the count of writes.
    std::ifstream in("/proc/thread-self/io");
    std::string key;
    std::uint64_t value = 0;
    // Each line is a name with its colon, then a number, so the pairs can be read by plain
    // extraction.
    while (in >> key >> value)
        if (key == "wchar:") return value;
    // The function returns a value, so an ASSERT, which does a bare return, cannot be used here;
    // ADD_FAILURE marks the test failed and the 0 only lets it go on.
    ADD_FAILURE() << "no write count in /proc/thread-self/io";
    return 0;
}

// Sets the unpacked size that an archive's entry at local header `local` declares, in its local
// header and in the central directory alike, leaving its bytes and checksum true.
void declareSize(std::string& bytes, std::size_t local, std::uint32_t size) {
    // An ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_EQ(bytes.compare(local, 4, "PK\x03\x04"), 0);
    // Zip headers hold numbers with the low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    const char le[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                        static_cast<char>(size >> 24)};
    // In a local header the unpacked size is at offset 22, the name's length at 26 and the name
    // itself at 30. Four bytes replace four, so no later offset in the archive moves.
    bytes.replace(local + 22, 4, le, 4);
    const std::uint16_t nameLength = static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[local + 26]) | static_cast<unsigned char>(bytes[local + 27]) << 8);
    const std::string name = bytes.substr(local + 30, nameLength);
    // The signature can also turn up by chance in compressed data, so a hit counts only when the
    // entry's name follows at offset 46, where a central record keeps it. The unpacked size is at
    // offset 24 there, not 22.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, name.size(), name) == 0) {
            bytes.replace(at + 24, 4, le, 4);
            return;
        }
    }
    FAIL() << "no central record for " << name;
}

// Each test gets a fresh temporary folder with a target to unpack into, a neighbour that must stay
// untouched, and a log whose lines are collected. The tests compare snapshots of the target before
// and after, so a stray or missing file shows up without being named.
class ZipArchiveTest : public ::testing::Test {
  protected:
    ZipArchiveTest() {
        fs::create_directories(folder);
        fs::create_directories(outside);
        put(outside / "victim.txt", "keep me");
        put(folder / "kept.txt", "mine");
        // The views are copied into strings because a string_view does not keep its text alive
        // after the call.
        log.setHook([this](LogLevel level, std::string_view channel, std::string_view message) {
            lines.push_back({level, std::string(channel), std::string(message)});
        });
    }

    // Declared first because the three paths below are built from it, and members are initialised
    // in the order of their declaration.
    testing_support::TempDir dir;
    fs::path folder = dir.path() / "documents";
    // A sibling of the target folder, so the link target "../../outside" used below would reach it
    // from inside documents/pkg.
    fs::path outside = dir.path() / "outside";
    fs::path archive = dir.path() / "pack.zip";
    Log log;
    std::vector<testing_support::LogLine> lines;
};

// Unpacking merges: pkg/old.png and kept.txt are not in the archive and survive, while top.txt is
// in both and takes the archive's bytes. pkg/images has no entry of its own, so it has to be made
// for the file inside it, and "./pkg//dot.txt" has to land as pkg/dot.txt.
TEST_F(ZipArchiveTest, UnpacksFoldersAndFilesKeepingTheirNamesAndReplacesOnlyWhatItHolds) {
    const std::string big = noise(300 * 1024);  // several read chunks
    put(folder / "top.txt", "old");
    fs::create_directories(folder / "pkg");
    put(folder / "pkg/old.png", "from before");
    writeZip(archive, {{.name = "pkg/", .kind = Kind::Folder},
                       {.name = "pkg/images/big.bin", .data = big},
                       {.name = "pkg/particlesConfig.json", .data = R"({"a":1})", .stored = true},
                       {.name = "./pkg//dot.txt", .data = "dotted"},
                       {.name = "top.txt", .data = std::string("new\0bytes", 9)},
                       {.name = "empty/", .kind = Kind::Folder},
                       {.name = "zero.txt", .data = ""}});
    ASSERT_TRUE(extractZip(archive, folder, log));
    // Success is silent; a line is logged for a refusal.
    EXPECT_TRUE(lines.empty());

    auto after = snapshot(folder);
    // The whole map is compared, so anything extra in the folder fails the test. The explicit
    // length 9 (3 + 1 + 5) keeps the NUL inside the string, where a plain literal would end at
    // "new".
    EXPECT_EQ(after, (std::map<std::string, std::string>{{"kept.txt", "mine"},
                                                         {"top.txt", std::string("new\0bytes", 9)},
                                                         {"pkg", "<folder>"},
                                                         {"pkg/old.png", "from before"},
                                                         {"pkg/images", "<folder>"},
                                                         {"pkg/images/big.bin", big},
                                                         {"pkg/particlesConfig.json", R"({"a":1})"},
                                                         {"pkg/dot.txt", "dotted"},
                                                         {"empty", "<folder>"},
                                                         {"zero.txt", ""}}))
        << "no staging folder stays behind either";
    EXPECT_TRUE(fs::exists(archive)) << "the archive is the caller's to remove";
}

// Every case is one archive that must be refused with one warning. The limits left as {} are the
// defaults, so those cases are refused for their names, types or clashes and not for a tightened
// limit.
TEST_F(ZipArchiveTest, RefusesTheWholeArchiveForOneBadEntry) {
    fs::create_directories(folder / "pkg");
    // Following this link, the entry "linked/victim.txt" would overwrite the file in the outside
    // folder. The link, the file "blocking" and the folder pkg/taken set up the three "in the way"
    // cases.
    fs::create_directory_symlink(outside, folder / "linked");
    put(folder / "blocking", "a file where the archive wants a folder");
    fs::create_directories(folder / "pkg/taken");

    // Harmless and placed first in all but one case, so the snapshot also shows that nothing of it
    // stays behind when a later entry is refused.
    const Entry good{.name = "pkg/good.txt", .data = "fine"};
    // The reason is a part of the expected message. In "too many entries" the good one makes three
    // against a limit of 2. In the bomb in small pieces each entry has 614,400 bytes, under the
    // limit of 1,048,576, but the two add up to 1,228,800, so the limit has to hold for the sum.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        ZipLimits limits;
        std::string reason;
    } cases[] = {
        {"climbs out", {good, {.name = "../victim.txt", .data = "x"}}, {}, "leads outside the folder"},
        {"climbs out from inside",
         {good, {.name = "pkg/../../victim.txt", .data = "x"}},
         {},
         "leads outside"},
        {"climbs back in", {good, {.name = "pkg/../pkg/x.txt", .data = "x"}}, {}, "leads outside"},
        {"absolute", {good, {.name = "/tmp/zip-test-abs.txt", .data = "x"}}, {}, "absolute name"},
        {"a link",
         {good, {.name = "pkg/link", .data = "../../outside", .kind = Kind::Link}},
         {},
         "is a link"},
        {"a pipe", {good, {.name = "pkg/pipe", .kind = Kind::Fifo}}, {}, "neither a file nor a folder"},
        {"only dots", {good, {.name = "./", .kind = Kind::Folder}}, {}, "names the folder itself"},
        {"too many entries",
         {good, {.name = "a", .data = "1"}, {.name = "b", .data = "2"}},
         {.maxEntries = 2},
         "more than 2 entries"},
        {"a bomb",
         {good, {.name = "zeros", .data = std::string(4 << 20, '\0')}},
         {.maxTotalBytes = 1 << 20},
         "more than 1048576 bytes"},
        {"a bomb in small pieces",
         {{.name = "z1", .data = std::string(600 << 10, '\0')},
          {.name = "z2", .data = std::string(600 << 10, '\0')}},
         {.maxTotalBytes = 1 << 20},
         "more than 1048576 bytes"},
        {"through a link of the folder",
         {good, {.name = "linked/victim.txt", .data = "x"}},
         {},
         "is in the way"},
        {"a file in the way of a folder",
         {good, {.name = "blocking/x.txt", .data = "x"}},
         {},
         "is in the way"},
        {"a folder in the way of a file", {good, {.name = "pkg/taken", .data = "x"}}, {}, "is in the way"},
    };
    // The cases share one folder and rely on each refusal leaving it as it was. The archive is
    // written anew at the same path each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive, c.entries);
        const auto before = snapshot(folder);
        // Emptied for each case, so that the count of one below belongs to this archive alone.
        lines.clear();
        EXPECT_FALSE(extractZip(archive, folder, log, c.limits));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_EQ(lines[0].channel, "zip");
        // The line names the archive first and then gives the reason, so both parts are looked for
        // separately.
        EXPECT_NE(lines[0].message.find("cannot unpack " + archive.string() + ": "), std::string::npos)
            << lines[0].message;
        EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;
        EXPECT_EQ(snapshot(folder), before);
        EXPECT_EQ(get(outside / "victim.txt"), "keep me");
        // Only victim.txt may be there; a second entry would mean that something was written
        // through the link.
        EXPECT_EQ(snapshot(outside).size(), 1u);
        EXPECT_FALSE(fs::exists("/tmp/zip-test-abs.txt"));
    }
}

// Here the sizes in the headers are true, so the archive can be judged from them alone. Each case
// starts with a small valid file, which would be the first to reach the disk if the checks ran
// entry by entry during the writing.
TEST_F(ZipArchiveTest, DeclaredSizesOverTheLimitsRefuseTheArchiveBeforeAByteIsWritten) {
    const std::string zeros(600 << 10, '\0');
    // Two of the 614,400-byte entries already pass the total of 1,048,576. The noise has 307,200
    // bytes against 262,144 for one entry. The last case sets no limit of its own: its 2,097,152
    // zeros shrink to a few kilobytes, far beyond the allowed 100 to 1.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        ZipLimits limits;
        std::string reason;
    } cases[] = {
        {"the total of small entries",
         {{.name = "a.txt", .data = "first"},
          {.name = "z1", .data = zeros},
          {.name = "z2", .data = zeros},
          {.name = "z3", .data = zeros}},
         {.maxTotalBytes = 1 << 20},
         "more than 1048576 bytes"},
        {"one entry",
         {{.name = "a.txt", .data = "first"}, {.name = "big.bin", .data = noise(300 << 10)}},
         {.maxEntryBytes = 256 << 10},
         "declares 307200 bytes, more than 262144 for one entry"},
        {"far more than its compressed bytes",
         {{.name = "a.txt", .data = "first"}, {.name = "zeros", .data = std::string(2 << 20, '\0')}},
         {},
         "more than 100 times its compressed size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive, c.entries);
        const auto before = snapshot(folder);
        std::string error;
        // Taken after writeZip() and the snapshot, because the archive's own bytes were written by
        // this same thread and would be counted.
        const std::uint64_t start = bytesWritten();
        EXPECT_FALSE(unzipInto(archive, folder, c.limits, &error));
        EXPECT_EQ(bytesWritten() - start, 0u)
            << "nothing of a refused archive is written, not even its first entry";
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(snapshot(folder), before);
    }
    // Under the ratio's floor a file of repeated text unpacks, and so does one of noise under
    // every limit.
    writeZip(archive, {{.name = "runs.txt", .data = std::string(512 << 10, 'a')},
                       {.name = "noise.bin", .data = noise(256 << 10)}});
    std::string error;
    // Both limits are met exactly: 524,288 + 262,144 = 786,432 bytes is 768 << 10, and runs.txt
    // alone is 512 << 10. A limit is therefore the largest size still allowed, not the first one
    // refused.
    EXPECT_TRUE(unzipInto(archive, folder, {.maxTotalBytes = 768 << 10, .maxEntryBytes = 512 << 10}, &error))
        << error;
}

TEST_F(ZipArchiveTest, AnEntryThatGivesMoreThanItDeclaresIsStoppedAtItsDeclaredSize) {
    // A good first entry, then 4 MB of zeros that claim 1,000 bytes with a true checksum: the
    // checks before writing pass, and the bytes past the claim are never written.
    writeZip(archive,
             {{.name = "a.txt", .data = "first"}, {.name = "zeros", .data = std::string(4 << 20, '\0')}});
    std::string bytes = get(archive);
    // The search starts at 4 to step over the signature of the first entry, which is at offset 0.
    const std::size_t second = bytes.find("PK\x03\x04", 4);
    // Without this check a failed search would pass npos on to declareSize() as an offset.
    ASSERT_NE(second, std::string::npos);
    // A claim of 1000 bytes is smaller than the compressed data itself, so neither the size limits
    // nor the ratio can object, and only counting while unpacking finds the excess.
    declareSize(bytes, second, 1000);
    put(archive, bytes);
    const auto before = snapshot(folder);
    std::string error;
    const std::uint64_t start = bytesWritten();
    EXPECT_FALSE(unzipInto(archive, folder, {}, &error));
    // The 5 is for "first" in a.txt. It is an upper bound because the work may stop before the
    // full 1000 bytes are written.
    EXPECT_LE(bytesWritten() - start, 1000u + 5u) << "no more than the two entries declare";
    EXPECT_NE(error.find("entry \"zeros\" holds more than the 1000 bytes it declares"), std::string::npos)
        << error;
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(ZipArchiveTest, ANameKeptByTheFolderRefusesTheArchive) {
    put(folder / "data.json", "the player's");
    // Only data.json exists in the folder. gdpr.json is refused all the same, so the rule goes by
    // the name and not by what is there.
    const ZipLimits limits{.reservedNames = {"data.json", "gdpr.json"}};
    const Entry good{.name = "pkg/good.txt", .data = "fine"};
    // The reserved name is also recognised behind "./", in other letter case, with a suffix, as a
    // dotted temporary name, and as a folder that would hold a file.
    for (const char* name : {"data.json", "./Data.JSON", "data.json.bad", ".data.json.tmp-Ab12Cd",
                             "gdpr.json", "gdpr.json/inside.txt"}) {
        SCOPED_TRACE(name);
        writeZip(archive, {good, {.name = name, .data = "planted"}});
        const auto before = snapshot(folder);
        std::string error;
        EXPECT_FALSE(unzipInto(archive, folder, limits, &error));
        EXPECT_NE(error.find("would take the place of "), std::string::npos) << error;
        EXPECT_EQ(snapshot(folder), before);
    }
    // The same names inside a package's folder are its own.
    writeZip(archive, {good, {.name = "pkg/data.json", .data = "the package's"}});
    std::string error;
    EXPECT_TRUE(unzipInto(archive, folder, limits, &error)) << error;
    // The reservation covers the top of the folder only, so the two files of the same name stand
    // side by side.
    EXPECT_EQ(get(folder / "pkg/data.json"), "the package's");
    EXPECT_EQ(get(folder / "data.json"), "the player's");
}

TEST_F(ZipArchiveTest, AClashLateInTheArchivePutsBackWhatEarlierEntriesReplaced) {
    put(folder / "a.txt", "old a");
    fs::create_directories(folder / "z");
    // The order matters: the clash comes last, after an entry that replaces a file and one that
    // needs a new folder. The snapshot then has to show "old a" again, no folder m, and z still a
    // folder.
    writeZip(archive, {{.name = "a.txt", .data = "new a"},
                       {.name = "m/new.txt", .data = "new"},
                       {.name = "z", .data = "a file where a folder is"}});
    const auto before = snapshot(folder);
    std::string error;
    EXPECT_FALSE(unzipInto(archive, folder, {}, &error));
    EXPECT_NE(error.find("is in the way"), std::string::npos) << error;
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(ZipArchiveTest, BrokenArchivesAreOneLineAndChangeNothing) {
    writeZip(archive,
             {{.name = "pkg/a.txt", .data = "first"}, {.name = "pkg/b.bin", .data = noise(100 * 1024)}});
    const std::string good = get(archive);
    std::string flipped = good;
    // Noise does not shrink, so b.bin's data covers offset 61,440 for certain. XOR with a value
    // other than zero always changes the byte, and since the length stays the same, the archive
    // still opens and fails only at its checksum.
    flipped[60 * 1024] = static_cast<char>(flipped[60 * 1024] ^ 0x55);  // inside b.bin's data

    // A zip is read from the end record at its tail, which is 22 bytes long without a comment.
    // Losing 10 bytes is therefore as fatal as losing half of the file.
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // nothing: no file at all
        std::string reason;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "Not a zip archive"},
        {"cut before its end record", good.substr(0, good.size() - 10), "Not a zip archive"},
        {"damaged data", flipped, "CRC error"},
        {"not a zip", std::string("PK but not really, just text"), "Not a zip archive"},
        {"empty", std::string(), ""},
        {"missing", std::nullopt, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first so that the "missing" case really has no file, instead of the one from the
        // case before.
        fs::remove(archive);
        if (c.bytes) put(archive, *c.bytes);
        const auto before = snapshot(folder);
        lines.clear();
        EXPECT_FALSE(extractZip(archive, folder, log));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;
        EXPECT_EQ(snapshot(folder), before);
    }
}

TEST_F(ZipArchiveTest, AStagingFolderLeftByAKilledRunGoesAtTheNextUnpacking) {
    // The same form as a real staging folder, ".unzip-" and six characters, with a half-written
    // file inside, so the clean-up has to remove a whole tree. The other folder has seven
    // characters after the dash.
    fs::create_directories(folder / ".unzip-Ab12Cd/new/pkg");
    put(folder / ".unzip-Ab12Cd/new/pkg/half.png", "half");
    fs::create_directories(folder / ".unzip-notours");  // not the shape of ours: left alone
    writeZip(archive, {{.name = "a.txt", .data = "a"}});
    ASSERT_TRUE(extractZip(archive, folder, log));
    EXPECT_FALSE(fs::exists(folder / ".unzip-Ab12Cd"));
    EXPECT_TRUE(fs::exists(folder / ".unzip-notours"));
    EXPECT_EQ(get(folder / "a.txt"), "a");
}

TEST_F(ZipArchiveTest, AStopRequestEndsTheWorkWithTheFolderUnchanged) {
    writeZip(archive, {{.name = "a.txt", .data = "a"}});
    const auto before = snapshot(folder);
    // Set before the call, so the result does not depend on timing.
    std::atomic<bool> stop{true};
    std::string error;
    EXPECT_FALSE(unzipInto(archive, folder, {}, &error, &stop));
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
    EXPECT_EQ(snapshot(folder), before);
    // The same string is used again, so the check below also shows that a new failure replaces the
    // old text. A target folder that does not exist is an error and not something to create.
    EXPECT_FALSE(unzipInto(archive, dir.path() / "nowhere", {}, &error));
    EXPECT_NE(error.find("is not there"), std::string::npos) << error;
}

// Adds the queue through which an extractor answers. It belongs to the fixture, so it outlives the
// extractors that the tests create as locals.
class ZipExtractorTest : public ZipArchiveTest {
  protected:
    // Drains the queue until pred holds or five real seconds pass.
    template <class Pred>
    bool drainUntil(Pred pred) {
        // The work goes on in real time, so the loop sleeps a millisecond between tries. pred is
        // called several times per round and once more at the end, so it must have no side
        // effects.
        for (int i = 0; i < 5000 && !pred(); ++i) {
            queue.drain();
            if (!pred()) ::usleep(1000);
        }
        return pred();
    }
    TaskQueue queue;
};

TEST_F(ZipExtractorTest, AnswersFromTheQueueAndOnlyWhileItsOwnerLives) {
    writeZip(archive, {{.name = "pkg/a.txt", .data = "a"}});
    ZipExtractor extractor(queue);
    Lifetime owner;
    std::vector<std::pair<bool, std::string>> answers;
    extractor.extract(archive, folder, owner.token(),
                      [&](bool ok, const std::string& error) { answers.emplace_back(ok, error); });
    // However fast the work is, its answer waits in the queue until this thread drains it, and no
    // drain has run yet.
    EXPECT_TRUE(answers.empty()) << "never inside extract()";
    // An ASSERT, because answers[0] below would be read out of range if none came.
    ASSERT_TRUE(drainUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], std::make_pair(true, std::string()));
    EXPECT_EQ(get(folder / "pkg/a.txt"), "a");

    put(dir.path() / "bad.zip", "not a zip");
    extractor.extract(dir.path() / "bad.zip", folder, owner.token(),
                      [&](bool ok, const std::string& error) { answers.emplace_back(ok, error); });
    ASSERT_TRUE(drainUntil([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers[1].first);
    EXPECT_NE(answers[1].second.find("cannot unpack " + (dir.path() / "bad.zip").string()),
              std::string::npos);

    // An owner that goes before the answer is delivered hears nothing.
    extractor.extract(archive, folder, owner.token(),
                      [&](bool ok, const std::string& e) { answers.emplace_back(ok, e); });
    // Reset before any drain, so the answer cannot have been delivered yet.
    owner.reset();
    // Waits for the work to end and the queue to empty; counting the answers at once would pass
    // even if a late one were on its way.
    ASSERT_TRUE(drainUntil([&] { return extractor.runningCount() == 0 && queue.empty(); }));
    queue.drain();
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(ZipExtractorTest, GoingAwayStopsTheWorkAndCallsNothing) {
    writeZip(archive, {{.name = "big.bin", .data = std::string(16 << 20, 'x')}});
    Lifetime owner;
    bool called = false;
    {
        ZipExtractor extractor(queue);
        // The owner stays alive through the whole test, so the silence has to come from the
        // extractor's end and not from the owner's.
        extractor.extract(archive, folder, owner.token(), [&](bool, const std::string&) { called = true; });
    }
    // Runs whatever may still be queued after the extractor has gone; without it a leftover
    // callback would go unnoticed.
    queue.drain();
    EXPECT_FALSE(called);
    // Only staging names are looked for; whether big.bin arrived is left open.
    for (const auto& [name, content] : snapshot(folder))
        EXPECT_EQ(name.find(".unzip-"), std::string::npos) << "staging left behind: " << name;
}

}  // namespace
}  // namespace engine
