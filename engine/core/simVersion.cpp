/*
 * Orders versions by major, then minor, then letter, and converts them from and to text.
 */
#include "engine/core/simVersion.h"

#include <cstdlib>

#include "engine/core/utils.h"

bool simVersion::isOlderThan(const simVersion& o) const {
    if (major != o.major) return major < o.major;
    if (minor != o.minor) return minor < o.minor;
    return static_cast<unsigned char>(letter) < static_cast<unsigned char>(o.letter);
}

// Each dot closes a number and what follows the last dot gives the letter: "1.05.b" becomes 1, 5,
// 'b'. With nothing after the last dot the letter stays 'a'.
void simVersion::parse(const std::string& text) {
    major = 0;
    minor = 0;
    letter = 'a';
    std::string part;
    int dots = 0;
    for (char c : text) {
        if (c == '.') {
            ++dots;
            if (dots == 1) major = std::atoi(part.c_str());
            else if (dots == 2) minor = std::atoi(part.c_str());
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) letter = part[0];
}

std::string simVersion::toText() const { return utils::format("%d.%02d.%c", major, minor, letter); }
