/*
 * A version as a plain value: copying takes all three parts, and two versions differ when at least
 * one part does.
 */
#pragma once
#include <string>

// A program version {major, minor, letter}, written "%d.%02d.%c".
struct simVersion {
    int major = 0;
    int minor = 0;
    // A blank sorts below 'a', so a reset version is older than 0.00.a.
    char letter = ' ';

    simVersion() = default;
    simVersion(int ma, int mi, char le) : major(ma), minor(mi), letter(le) {}
    void reset() { *this = simVersion(0, 0, ' '); }
    void copy(const simVersion& other) { *this = other; }
    bool differs(const simVersion& other) const {
        return !(major == other.major && minor == other.minor && letter == other.letter);
    }
    bool isOlderThan(const simVersion& other) const;
    void parse(const std::string& text);
    std::string toText() const;
};
