/*
 * Decodes UTF-8 to code points and looks up their bytes in one direction, and expands bytes to
 * UTF-8 in the other, with both directions sharing the table for 0x80 to 0x9F. Neither reports an
 * error: what cannot be converted is dropped on the way in and becomes a replacement character on
 * the way out.
 */
#include "platform/window/platformEvents.h"

#include <cstdint>

// Conversion between SDL's UTF-8 and the Windows-1252 bytes the program keeps its texts in.

namespace {

// Windows-1252 0x80..0x9F as Unicode code points (0 where the code page has no character).
const uint16_t cp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Outside 0x80 to 0x9F byte and code point are equal. The euro sign, 0x20AC, is entry 0 and so
// gives 0x80; -1 means no such character.
int codePointToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] && cp1252High[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

namespace platformEvents {

std::string utf8ToCp1252(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        // The lead byte gives the length and the top bits: E2 82 AC builds 0x2, 0x82, then 0x20AC.
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }
        if (i + len > s.size()) break;
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A broken sequence costs just its lead byte, so C3 41 still yields the 'A'.
        i += bad ? 1 : len;
        if (bad) continue;
        int b = codePointToCp1252(cp);
        if (b >= 0) out += static_cast<char>(b);
    }
    return out;
}

std::string cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        uint32_t cp = c;
        // The largest value here is 0xFFFD, so three bytes are enough below.
        if (c >= 0x80 && c < 0xA0) cp = cp1252High[c - 0x80] ? cp1252High[c - 0x80] : 0xFFFD;
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    }
    return out;
}

}  // namespace platformEvents
