// Writes small zip archives for the tests, hostile ones included: names and entry types are
// taken as given (libzip stores "../x" or a link as asked), so a test states the attack in a
// line. Header only, shared by the engine's and the template's tests.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_support {

struct ZipEntry {
    enum class Kind { File, Folder, Link, Fifo };
    std::string name;
    std::string data;  // a file's bytes, a link's target
    Kind kind = Kind::File;
    bool stored = false;  // kept uncompressed
};

// Writes the archive; a test failure when libzip refuses.
inline void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr) << "cannot create " << path << ": " << error;
    for (const auto& e : entries) {
        zip_int64_t index = -1;
        if (e.kind == ZipEntry::Kind::Folder) {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) zip_source_free(src);
        }
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
        const auto at = static_cast<zip_uint64_t>(index);
        if (e.stored) zip_set_file_compression(za, at, ZIP_CM_STORE, 0);
        mode_t mode = 0;
        if (e.kind == ZipEntry::Kind::Link) mode = S_IFLNK | 0777;
        if (e.kind == ZipEntry::Kind::Fifo) mode = S_IFIFO | 0644;
        if (mode)
            zip_file_set_external_attributes(za, at, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(mode) << 16);
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Bytes that do not compress, so an archive's data lies where its sizes say.
inline std::string noise(std::size_t size, std::uint32_t seed = 7) {
    std::string bytes(size, '\0');
    for (auto& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Every file and folder below root (links not followed) with a file's bytes, a link's target
// or "<folder>", to compare a folder before and after.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            out[rel] = "<folder>";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

}  // namespace testing_support
