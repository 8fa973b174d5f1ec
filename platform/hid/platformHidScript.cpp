#include "platform/hid/platformHidScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool readNumber(std::istringstream& in, long long& out) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    out = std::strtoll(word.c_str(), &end, 10);
    return end && *end == 0 && !word.empty();
}

}  // namespace

bool platformHidScript::parse(const std::string& text) {
    lines.clear();
    errors.clear();
    intervalMs = 10;
    repeat = false;
    hasCalibration = false;
    std::istringstream all(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(all, raw)) {
        ++lineNumber;
        size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string first;
        if (!(in >> first)) continue;
        auto fail = [&](const char* why) {
            errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        std::string rest;
        if (first == "repeat") {
            if (in >> rest) fail("unexpected text after \"repeat\"");
            else repeat = true;
            continue;
        }
        if (first == "interval") {
            long long ms = 0;
            if (!readNumber(in, ms) || ms < 1 || ms > 1000 || (in >> rest)) fail("interval must be 1..1000 ms");
            else intervalMs = static_cast<uint32_t>(ms);
            continue;
        }
        if (first == "calibration") {
            long long v[3] = {};
            bool ok = readNumber(in, v[0]) && readNumber(in, v[1]) && readNumber(in, v[2]) && !(in >> rest);
            if (!ok || v[0] < 0 || v[2] > 255 || v[0] >= v[1] || v[1] >= v[2]) {
                fail("calibration must be min centre max, 0..255, each above the one before");
            } else {
                hasCalibration = true;
                for (int i = 0; i < 3; ++i) calibration[i] = static_cast<int>(v[i]);
            }
            continue;
        }
        std::istringstream timed(raw);
        long long time = 0;
        if (!readNumber(timed, time) || time < 0 || time > 0xFFFFFFFFll) {
            fail("expected a time in ms and eight channel values");
            continue;
        }
        line l;
        l.timeMs = static_cast<uint32_t>(time);
        bool ok = true;
        for (int c = 0; c < 8 && ok; ++c) {
            long long v = 0;
            if (!readNumber(timed, v) || v < 0 || v > 255) ok = false;
            else l.values[c] = static_cast<uint8_t>(v);
        }
        if (!ok || (timed >> rest)) {
            fail("expected eight channel values 0..255");
            continue;
        }
        if (!lines.empty() && l.timeMs < lines.back().timeMs) {
            fail("time goes backwards");
            continue;
        }
        lines.push_back(l);
    }
    if (lines.empty()) errors.push_back("no channel values");
    return !lines.empty();
}

bool platformHidScript::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lines.clear();
        errors.assign(1, "cannot open " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

const platformHidScript::line& platformHidScript::valuesAt(uint64_t timeMs) const {
    static const line empty;
    if (lines.empty()) return empty;
    if (repeat) {
        uint64_t period = uint64_t(lines.back().timeMs) + intervalMs;
        timeMs %= period;
    }
    const line* found = &lines.front();
    for (const line& l : lines) {
        if (l.timeMs > timeMs) break;
        found = &l;
    }
    return *found;
}

void platformHidScript::buildReport(const uint8_t values[8], bool channel8, uint8_t report[9]) {
    report[0] = 0;
    report[1] = values[0];
    report[2] = 0;
    for (int c = 1; c < 6; ++c) report[2 + c] = values[c];
    report[8] = channel8 ? uint8_t((values[7] & 0xFE) | 1) : uint8_t(values[6] & 0xFE);
}

void platformHidScript::makeReport(uint64_t k, uint8_t report[9]) const {
    const line& l = valuesAt(k * intervalMs);
    buildReport(l.values, (k & 1) != 0, report);
}
