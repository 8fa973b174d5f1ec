/*
 * Turns lines of text into records: a line of KEY=VALUE fields becomes a vxUpdateEntry, a line of
 * positional fields a vxInstalledUpdate. The entry's constructor cuts its line at each ';' and
 * hands the pieces to parseField, which sets the member that the key names. Nothing here rejects a
 * line: unknown keys are skipped, and absent ones leave the header's defaults.
 */
#include "app/updates/vxUpdateEntry.h"

#include <cctype>

namespace {

// The leading decimal integer of a text ('-' or '+' allowed before the digits), 0 when none;
// outOfRange tells a number outside 0..limit, which is then given as 0.
int leadingSize(const std::string& text, long long limit, bool& outOfRange) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    bool digits = false;
    outOfRange = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        // Digits stop adding up once value has passed limit, so a very long number cannot
        // overflow: with limit 4194304, value ends at 41943049 at most.
        if (value <= limit) value = value * 10 + (text[i] - '0');
    }
    if (!digits) return 0;
    // "-0" still counts as in range; "-5" does not.
    if (negative && value != 0) outOfRange = true;
    if (value > limit) outOfRange = true;
    return outOfRange ? 0 : static_cast<int>(value);
}

}  // namespace

vxUpdateEntry::vxUpdateEntry(const std::string& line) {
    size_t start = 0;
    for (;;) {
        size_t semicolon = line.find(';', start);
        if (semicolon == std::string::npos) {
            // A closing ';' leaves start at line.size(), so no empty last field is parsed.
            if (start < line.size()) parseField(line.substr(start));
            break;
        }
        parseField(line.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

void vxUpdateEntry::parseField(const std::string& field) {
    size_t eq = field.find('=');
    std::string key = eq == std::string::npos ? field : field.substr(0, eq);
    // Only the first '=' splits, so a value may itself contain '='.
    std::string value = eq == std::string::npos ? field : field.substr(eq + 1);
    if (key == "CLASS") {
        if (value == "PROGRAM") updateClass = 0;
        else if (value == "MODEL") updateClass = 1;
        else if (value == "FLYINGSITE") updateClass = 2;
        else if (value == "EXTRA") updateClass = 3;
    } else if (key == "FILENAME") {
        fileName = value;
    } else if (key == "DESCRIPTION") {
        description = value;
    } else if (key == "DATE") {
        date = value;
    } else if (key == "SIZE") {
        size = leadingSize(value, maximumSizeKB, sizeOutOfRange);
    } else if (key == "SHA256") {
        sha256 = value;
    }
}

vxInstalledUpdate::vxInstalledUpdate(const std::string& line) {
    std::string* fields[3] = {&fileName, &date, &size};
    std::string current;
    int stored = 0;
    for (char c : line) {
        if (stored == 3) break;
        if (c == ';') {
            *fields[stored++] = current;
            current.clear();
        } else {
            current += c;
        }
    }
}
