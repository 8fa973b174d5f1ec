/*
 * Translates a mapping's input between its stored numbers and text, in both directions. Keys have
 * two spellings: the stored one with the bare character and the displayed one with the key's name.
 * The parser accepts both and gives the same code for them. Text that fits no known shape yields
 * the unmapped input instead of an error.
 */
#include "app/controls/vxControlInputText.h"

#include "engine/core/utils.h"

namespace {

// The names of the codes 0x61-0x7A, in code order.
const char* const namedKeys[] = {"Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7", "Num 8", "Num 9",
                                 "Num *", "Num +", "Num Sep", "Num -", "Num .", "Num /", "F1", "F2", "F3",
                                 "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"};
// The code is this base plus the index in namedKeys, so the order of that list is fixed: "F1" has
// index 15 and gives 0x61 + 15 = 0x70, the character 'p'.
const int firstNamedKey = 0x61;

// The code of a key name: a named key, or one character; -1 for anything else.
int keyCodeOfName(const std::string& name) {
    for (int i = 0; i < int(sizeof namedKeys / sizeof namedKeys[0]); ++i)
        if (name == namedKeys[i]) return firstNamedKey + i;
    // The cast keeps characters from 0x80 up positive; as a signed char they could come out
    // negative and look like the -1 for failure.
    return name.size() == 1 ? static_cast<unsigned char>(name[0]) : -1;
}

// "Keyboard 'name'" and "Keyboard 'name'-'name'" with the names keyDisplayName writes.
bool parseNamedKeys(const std::string& rest, vxControlInput& in) {
    if (rest.size() < 2 || rest.back() != '\'') return false;
    const std::string body = rest.substr(0, rest.size() - 1);
    // Searching for the quotes together with the dash keeps names that contain a dash whole: "Num
    // -'-'F1" splits into "Num -" and "F1". On failure the input is left untouched, so it stays
    // unmapped.
    const size_t dash = body.find("'-'");
    if (dash == std::string::npos) {
        const int a = keyCodeOfName(body);
        if (a < 0) return false;
        in = {1, a, 0};
        return true;
    }
    const int a = keyCodeOfName(body.substr(0, dash)), b = keyCodeOfName(body.substr(dash + 3));
    if (a < 0 || b < 0) return false;
    in = {2, a, b};
    return true;
}

}  // namespace

std::string keyDisplayName(int code) {
    if (code >= firstNamedKey && code < firstNamedKey + int(sizeof namedKeys / sizeof namedKeys[0]))
        return namedKeys[code - firstNamedKey];
    return std::string(1, static_cast<char>(code));
}

std::string displayInputText(int type, int a, int b) {
    if (type == 1) return "Keyboard '" + keyDisplayName(a) + "'";
    if (type == 2) return "Keyboard '" + keyDisplayName(a) + "'-'" + keyDisplayName(b) + "'";
    return formatInputText(type, a, b);
}

vxControlInput parseInputText(const std::string& text) {
    vxControlInput in;
    for (int c = 1; c <= 8; ++c) {
        if (text == utils::format("Controller channel %d", c)) {
            in.type = 3;
            // Texts count channels from 1 and mappings from 0: "Controller channel 3" is stored as
            // 2.
            in.a = c - 1;
            return in;
        }
    }
    static const int percents[] = {0, 25, 50, 75, 100};
    for (int p : percents) {
        if (text == utils::format("Static %d%%", p)) {
            in.type = 4;
            in.a = p;
            return in;
        }
    }
    // Only the shapes the formatters write name keys: "Keyboard 'c'" and "Keyboard 'c'-'d'", with
    // a character or a key's name. Any other text (the list item "Keyboard key(s)" among them)
    // names none.
    const std::string prefix = "Keyboard '";
    if (text.compare(0, prefix.size(), prefix) == 0) {
        // The prefix has 10 characters, so a single key sits at index 10 and the text is 12 long.
        // In a pair the second key sits at index 14 of 16. Reading by position lets the quote and
        // the dash be keys themselves.
        if (text.size() == 12 && text[11] == '\'') {
            in.type = 1;
            in.a = static_cast<unsigned char>(text[10]);
        } else if (text.size() == 16 && text.compare(11, 3, "'-'") == 0 && text[15] == '\'') {
            in.type = 2;
            in.a = static_cast<unsigned char>(text[10]);
            in.b = static_cast<unsigned char>(text[14]);
        } else {
            parseNamedKeys(text.substr(prefix.size()), in);
        }
        return in;
    }
    if (text == "Multiple inputs") in.type = 5;
    return in;
}

std::string formatInputText(int type, int a, int b) {
    switch (type) {
    case 1:
        return utils::format("Keyboard '%c'", static_cast<char>(a));
    case 2:
        return utils::format("Keyboard '%c'-'%c'", static_cast<char>(a), static_cast<char>(b));
    case 3:
        return utils::format("Controller channel %d", a + 1);
    case 4:
        // Only the five steps that the parser knows get a text; any other static value is shown as
        // "Unmapped".
        if (a == 0 || a == 25 || a == 50 || a == 75 || a == 100) return utils::format("Static %d%%", a);
        return "Unmapped";
    case 5:
        return "Multiple inputs";
    default:
        return "Unmapped";
    }
}
