/*
 * General helpers for the engine: zlib buffers, folder trees, paths, text clean-up, number and
 * time formatting, and the reporting of serious errors. They keep no state of their own; the text
 * helpers work on copies and return the result, and file work is passed to platformFiles.
 * copyFolder and deleteFolder share one routine that picks their entries, so both follow the same
 * rules. Messages go to g_console only when it exists.
 */
#include "engine/core/utils.h"

#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformMessageBox.h"

namespace utils {

namespace {
// Other codes, Z_DATA_ERROR among them, print nothing; the caller learns of those from the false
// result alone.
void printZlibError(int code) {
    const char* name = nullptr;
    if (code == Z_BUF_ERROR) name = "Z_BUF_ERROR";
    else if (code == Z_MEM_ERROR) name = "Z_MEM_ERROR";
    else if (code == Z_STREAM_ERROR) name = "Z_STREAM_ERROR";
    if (name && g_console) g_console->print(name);
}
}  // namespace

unsigned long compressBound(unsigned long inputLength) {
    // 1.5 times the input covers every compressible input; zlib's own bound covers the rest
    // (tiny or incompressible inputs, whose stored form is slightly larger than the input).
    unsigned long half = static_cast<unsigned long>(inputLength * 1.5);
    // The leading :: selects zlib's function; without it this function would call itself.
    unsigned long bound = ::compressBound(inputLength);
    return half > bound ? half : bound;
}

// Allocates out with new[] on failure as well as on success, so the caller must delete[] it in
// both cases. outLength is first the buffer's capacity and ends as the count zlib reports.
bool compress(const unsigned char* input, unsigned long inputLength, unsigned char*& out,
              unsigned long& outLength, int level) {
    outLength = compressBound(inputLength);
    out = new unsigned char[outLength ? outLength : 1];
    uLongf len = outLength;
    int r = compress2(out, &len, input, inputLength, level);
    outLength = len;
    if (r == Z_OK) return true;
    printZlibError(r);
    return false;
}

// expectedLength goes in as the room for the plain bytes and comes back as the count written; too
// small a value makes zlib fail with Z_BUF_ERROR. As in compress, the caller owns out whatever the
// result.
bool uncompress(const unsigned char* input, unsigned long inputLength, unsigned char*& out,
                unsigned long& expectedLength) {
    out = new unsigned char[expectedLength ? expectedLength : 1];
    uLongf len = expectedLength;
    int r = ::uncompress(out, &len, input, inputLength);
    expectedLength = len;
    if (r == Z_OK) return true;
    printZlibError(r);
    return false;
}

void createFolder(const std::string& path) { platformFiles::createFolder(path); }
bool deleteFile(const std::string& path) { return platformFiles::deleteFile(path); }
bool fileExists(const std::string& path) { return platformFiles::fileExists(path); }
bool changeFolder(const std::string& path) { return platformFiles::changeFolder(path); }

namespace {
// Entries of folder/pattern as copyFolder and deleteFolder choose them. A link to a folder is
// listed with the files: deleting removes the link itself, and neither walk enters it, so a
// link can never lead a delete or a copy outside the folder it was given (nor round a loop).
void chooseEntries(const std::string& folder, const std::string& pattern, bool recursive,
                   std::vector<std::string>& folders, std::vector<std::string>& files) {
    std::vector<platformFiles::entry> entries;
    // A folder that cannot be listed leaves both lists empty, so the callers do nothing.
    if (!platformFiles::listFolder(folder, pattern, entries)) return;
    for (const auto& e : entries) {
        // Leaves out "." and "..", which would send the recursion round the same folder or up to
        // its parent. Other names ending in a dot are left out too.
        if (e.name.empty() || e.name.back() == '.') continue;
        if (e.folder && !e.link) {
            if (recursive) folders.push_back(e.name);
        } else {
            files.push_back(e.name);
        }
    }
}
}  // namespace

void copyFolder(const std::string& source, const std::string& target, const std::string& pattern, bool recursive) {
    std::vector<std::string> folders, files;
    chooseEntries(source, pattern, recursive, folders, files);
    for (const auto& f : folders) {
        std::string t = target + "/" + f;
        // The subfolder has to exist before the recursive call copies files into it. The top
        // target is not created here, so the caller must provide it.
        if (!platformFiles::folderExists(t)) createFolder(t);
        copyFolder(source + "/" + f, t, pattern, recursive);
    }
    for (const auto& f : files) platformFiles::copyFile(source + "/" + f, target + "/" + f);
}

void deleteFolder(const std::string& folder, const std::string& pattern, bool recursive) {
    std::vector<std::string> folders, files;
    chooseEntries(folder, pattern, recursive, folders, files);
    for (const auto& f : folders) {
        // The contents go first, because the next call removes empty folders only. The folder
        // given by the caller is itself left in place.
        deleteFolder(folder + "/" + f, pattern, recursive);
        platformFiles::removeEmptyFolder(folder + "/" + f);
    }
    for (const auto& f : files) platformFiles::deleteFile(folder + "/" + f);
}

std::string getFileName(std::string path) {
    // Accepts both kinds of slash. Text without one is returned whole, and text ending in one
    // gives an empty name.
    size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Drops a leading quote, as around a quoted command path, turns backslashes round and ends the
// result with a slash: "C:\game\run.exe" gives C:/game/. A path without a slash gives "/".
std::string getFolder(std::string path) {
    size_t start = (!path.empty() && path[0] == '"') ? 1 : 0;
    size_t p = path.find_last_of("/\\");
    if (p == std::string::npos || p < start) return "/";
    std::string folder = path.substr(start, p - start);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder + "/";
}

// Removes three-letter extensions only: "map.lua" becomes "map", while "a.gz" stays as it is.
std::string removeExtension(std::string name) {
    if (name.size() > 3 && name[name.size() - 4] == '.') return name.substr(0, name.size() - 4);
    return name;
}

// Tries extensions of three, two and then one letter, without the dot: "a.gz" gives "gz". Two
// blanks stand for no extension, so the result is never empty.
std::string getExtension(std::string name) {
    size_t n = name.size();
    if (n > 4 && name[n - 4] == '.') return name.substr(n - 3);
    if (n > 3 && name[n - 3] == '.') return name.substr(n - 2);
    if (n > 2 && name[n - 2] == '.') return name.substr(n - 1);
    return "  ";
}

// Mode 0 lowers all letters, 1 raises the first one only and 2 raises all; another mode changes
// nothing. Only A to Z are touched, byte for byte, so the length stays the same, which filterWords
// needs.
std::string changeCase(std::string text, int mode) {
    if (mode == 0) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else if (mode == 1) {
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    } else if (mode == 2) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string underscoresToSpaces(std::string text) { return replaceCharacter(text, '_', ' '); }
std::string newlinesToSpaces(std::string text) { return replaceCharacter(text, '\n', ' '); }

std::string blankControlBytes(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return text;
}

std::string replaceCharacter(std::string text, char character, char replacement) {
    for (char& c : text)
        if (c == character) c = replacement;
    return text;
}

std::string cutString(std::string text, int n, bool keepStart) {
    if (n < 0) n = 0;
    // Clamping n to the length keeps substr from throwing. Cutting "abcdef" at 2 gives "ab" with
    // keepStart and "cdef" without.
    size_t k = std::min(static_cast<size_t>(n), text.size());
    return keepStart ? text.substr(0, k) : text.substr(k);
}

std::string filterCharacters(std::string text, bool extended, bool replaceOthers) {
    static const char* extras = "(){}!#_-=+~&@";
    std::string out;
    for (char c : text) {
        // The test for 0 is needed because strchr also finds the terminator of extras and would
        // let a zero byte through.
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
                    (extended && c != 0 && std::strchr(extras, c) != nullptr);
        if (keep) out += c;
        else if (replaceOthers) out += '_';
    }
    return out;
}

std::string filterWords(std::string text, const std::vector<std::string>* extraWords) {
    static const char* words[] = {"fuck", "shit", "cunt", "fag", "queer", "twat", "cock", "penis", "bastard",
                                  "homo", "asshole", "dick", "retard", "wank", "piss", "vagina", "pussy"};
    std::vector<std::string> list(std::begin(words), std::end(words));
    if (extraWords) list.insert(list.end(), extraWords->begin(), extraWords->end());
    // Matches are sought in a lower-case copy whose positions agree with the original. Extra words
    // must therefore be given in lower case, and a match inside a longer word counts too.
    std::string lower = changeCase(text, 0);
    for (const auto& w : list) {
        if (w.empty()) continue;
        size_t p;
        while ((p = lower.find(w)) != std::string::npos) {
            // Both copies get the stars: without them in lower, find would return the same place
            // again and the loop would not end.
            for (size_t i = p; i < p + w.size(); ++i) lower[i] = text[i] = '*';
        }
    }
    return text;
}

// A free name is returned as it is. Otherwise "Tree" becomes "Tree Copy", then "Tree Copy 2" and
// so on. A name that already has "Copy" is cut after it, so "Tree Copy 5" also tries "Tree Copy 2"
// first and not "Tree Copy 5 Copy".
std::string makeCopyName(std::string name, const std::vector<std::string>& existing) {
    auto taken = [&](const std::string& n) {
        for (const auto& e : existing)
            if (e == n) return true;
        return false;
    };
    if (!taken(name)) return name;
    std::string base;
    size_t copy = name.find("Copy");
    if (copy == std::string::npos) {
        base = name + " Copy";
        if (!taken(base)) return base;
    } else {
        base = name.substr(0, copy + 4);
    }
    std::string candidate;
    for (int i = 2; i <= 99; ++i) {
        candidate = base + " " + std::to_string(i);
        if (!taken(candidate)) return candidate;
    }
    return candidate;
}

char keyToCharacter(int key, bool) { return static_cast<char>(key & 0xFF); }

std::string format(const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text needs, without its terminator, or a negative
    // value on failure. Texts of up to 255 characters fit the small buffer and need no second
    // pass.
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it must be started again. The extra byte in big
    // is for the terminator and is trimmed off afterwards.
    va_start(ap, fmt);
    std::vsnprintf(&big[0], big.size(), fmt, ap);
    va_end(ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string toText(const char* text) { return text ? text : ""; }
std::string toText(float value) { return format("%0.4f", value); }
std::string toText(double value) { return format("%0.5f", value); }
std::string toText(int value) { return format("%d", value); }
std::string toText(float x, float y) { return format("[%0.4f,%0.4f]", x, y); }

// Cuts, without rounding, after the first non-zero decimal, plus the next one if that is not 0:
// 0.125 gives "0.12", 1.203 gives "1.2" and 0.05 gives "0.05". A whole number keeps one zero, as
// in "2.0".
std::string floatToText(float x) {
    std::string t = format("%f", x);
    size_t dot = t.find('.');
    if (dot == std::string::npos) return t;
    for (size_t p = dot + 1; p < t.size(); ++p) {
        if (t[p] >= '1' && t[p] <= '9') {
            if (p + 1 < t.size() && t[p + 1] != '0') ++p;
            return t.substr(0, p + 1);
        }
    }
    return t.substr(0, std::min(t.size(), dot + 2));
}

std::string formatForRange(float value, float minimum, float maximum) {
    float width = std::fabs(maximum - minimum);
    // Wider ranges get fewer decimals: 0..200 none, 0..10 one, 0..0.5 two. A value of 100 or more
    // gets none whatever the range.
    const char* pattern = width >= 100 || value >= 100 ? "%0.0f" : width >= 1 ? "%0.1f" : "%0.2f";
    std::string text = format(pattern, value);
    // A small negative value rounds to a zero that would keep its sign ("-0"): zero has none.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

bool isValidNumber(float value) { return std::isfinite(value); }

std::string getDate() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions.
    return format("%02d/%02d/%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

std::string getTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Takes out the largest unit first and passes on the rest: 3725250 gives 1 hour, leaving 125250,
// then 2 minutes, leaving 5250, then 5 seconds and 250 milliseconds. Null outputs are skipped.
void splitMilliseconds(double ms, int* hours, int* minutes, int* seconds, int* milliseconds) {
    long long t = static_cast<long long>(ms);  // truncated toward zero
    long long h = t / 3600000;
    if (h > 0) t -= h * 3600000;
    long long m = t / 60000;
    if (m > 0) t -= m * 60000;
    long long s = t / 1000;
    long long rest = s > 0 ? t - s * 1000 : t;
    if (hours) *hours = static_cast<int>(h);
    if (minutes) *minutes = static_cast<int>(m);
    if (seconds) *seconds = static_cast<int>(s);
    if (milliseconds) *milliseconds = static_cast<int>(rest);
}

void splitMilliseconds(float ms, int* hours, int* minutes, int* seconds, int* milliseconds) {
    splitMilliseconds(static_cast<double>(ms), hours, minutes, seconds, milliseconds);
}

}  // namespace utils

void reportSeriousError(const std::string& text) {
    if (text.empty()) return;
    // The console may not exist yet or any more; the message box is requested in either case.
    if (g_console) {
        g_console->print("SERIOUS ERROR: ");
        g_console->print(text);
        g_console->print("\n");
    }
    platformMessageBox::request r;
    r.title = "Corvane has encountered an error";
    r.text = text;
    r.style = platformMessageBox::ok;
    r.icon = platformMessageBox::iconError;
    platformMessageBox::show(r);
}
