// Cost of reading and installing an update package (checked whole, staged and renamed into
// place) against the plain way: one zlib uncompress into a buffer and each file written over
// its target in place. Prints milliseconds for both and the ratios.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/updatePackage.h"
#include "installer/updatePackageInstaller.h"
#include "platform/files/platformFiles.h"

namespace {

// The steady clock cannot jump when the system time is changed, so a difference of two readings is
// a true duration.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Appends four bytes, lowest first: 200 becomes C8 00 00 00. The cast to unsigned keeps the shifts
// free of sign extension.
void putInt(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The length goes ahead of the bytes and no terminator follows, so "file" takes 4 + 4 = 8 bytes
// and file data may hold any byte value.
void putText(std::string& out, const std::string& t) {
    putInt(out, static_cast<int32_t>(t.size()));
    out += t;
}

}  // namespace

int main() {
    const int files = 200;
    const size_t fileSize = 50 * 1000;
    // The body is the number 1, the folder, the file count, and then three texts per file: "file",
    // the target path and the data. That makes 10,009,324 bytes here.
    std::string body;
    putInt(body, 1);
    putText(body, "/Program Folder/models");
    putInt(body, files);
    std::vector<std::string> contents;
    for (int i = 0; i < files; ++i) {
        std::string data(fileSize, '\0');
        // The seed depends only on the index, so every run packs the same bytes while the files
        // differ from each other. The unsigned product wraps by design, and three bits of it pick
        // a letter from a to h.
        uint32_t x = 12345u + static_cast<uint32_t>(i);
        for (char& c : data) {
            x = x * 214013u + 2531011u;
            c = static_cast<char>('a' + ((x >> 16) % 8));  // compressible, like geometry and text
        }
        putText(body, "file");
        putText(body, "/Program Folder/models/f" + std::to_string(i) + ".bin");
        putText(body, data);
    }
    // compressBound gives the worst case, so compress cannot run out of room; it then stores the
    // real size in length, and the resize cuts off the unused tail.
    uLongf length = compressBound(static_cast<uLong>(body.size()));
    std::string stream(length, '\0');
    compress(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(body.data()),
             static_cast<uLong>(body.size()));
    stream.resize(length);
    // The 19-character mark is padded with zeros to 32 bytes. The two sizes follow at 32 and 36,
    // so the zlib stream starts at byte 40, the offset plainInflate skips.
    std::string package = "CORVANE_UPDATE_FILE";
    package.resize(32, '\0');
    putInt(package, static_cast<int32_t>(body.size()));
    putInt(package, static_cast<int32_t>(stream.size()));
    package += stream;

    std::string root = (std::filesystem::temp_directory_path() / "corvaneBenchXXXXXX").string();
    // mkdtemp writes the chosen name into the string itself, so the paths below must be built
    // after it.
    if (!mkdtemp(&root[0])) return 1;
    std::string program = root + "/program/";
    std::string user = root + "/user";
    std::string downloads = root + "/downloads";
    // The plain install opens its targets with fopen, which creates files but no folders, so
    // models has to exist first.
    platformFiles::createFolder(program + "models");
    platformFiles::createFolder(user);
    platformFiles::createFolder(downloads);
    platformFiles::writeFileAtomically(downloads + "/pack.crv", package);

    // Each figure is the best of several rounds, ours and the baseline taking turns, so that the
    // noise of a shared machine falls on both alike.
    auto plainInflate = [&](const std::string& file) {
        // uncompress needs room for the whole result and cannot grow it. Half as much again as the
        // body gives 15,013,986 bytes for 10,009,324.
        std::string out(body.size() * 3 / 2, '\0');
        uLongf outLength = static_cast<uLongf>(out.size());
        uncompress(reinterpret_cast<Bytef*>(&out[0]), &outLength, reinterpret_cast<const Bytef*>(file.data()) + 40,
                   static_cast<uLong>(file.size() - 40));
        return out;
    };
    // Starting far above any real time lets the first round replace these values.
    double oursRead = 1e9, plainRead = 1e9;
    for (int r = 0; r < 10; ++r) {
        double start = secondsNow();
        updatePackage p;
        if (!p.read(package)) return 1;
        oursRead = std::min(oursRead, secondsNow() - start);
        start = secondsNow();
        std::string out = plainInflate(package);
        plainRead = std::min(plainRead, secondsNow() - start);
    }

    // Installing: checked, staged, synced and renamed, against written over the targets in place.
    updatePackageInstaller installer(program, user);
    double oursInstall = 1e9, plainInstall = 1e9;
    for (int r = 0; r < 3; ++r) {
        double start = secondsNow();
        if (!installer.installPackage(downloads, {"pack.crv", "", ""})) return 1;
        oursInstall = std::min(oursInstall, secondsNow() - start);
        start = secondsNow();
        std::string raw;
        // The file is read from disk within the timed part, since the installer too is given only
        // a folder and a name.
        platformFiles::readFile(downloads + "/pack.crv", raw);
        std::string out = plainInflate(raw);
        for (int i = 0; i < files; ++i) {
            FILE* f = std::fopen((program + "models/f" + std::to_string(i) + ".bin").c_str(), "wb");
            if (!f) return 1;
            std::fwrite(out.data() + 64 + i * (fileSize + 60), 1, fileSize, f);
            std::fclose(f);
        }
        plainInstall = std::min(plainInstall, secondsNow() - start);
    }

    std::printf("update package, %d files of %zu bytes (%.1f MB inflated, %.1f MB stored)\n", files, fileSize,
                body.size() / 1e6, package.size() / 1e6);
    std::printf("  read:    checked reader %.2f ms, plain uncompress %.2f ms, ratio %.3f\n", oursRead * 1e3,
                plainRead * 1e3, oursRead / plainRead);
    std::printf("  install: staged and renamed %.2f ms, written in place %.2f ms, ratio %.3f\n", oursInstall * 1e3,
                plainInstall * 1e3, oursInstall / plainInstall);
    std::error_code ec;
    // With an error code the removal does not throw, so a failed cleanup leaves the printed
    // results and the exit code as they are.
    std::filesystem::remove_all(root, ec);
    return 0;
}
