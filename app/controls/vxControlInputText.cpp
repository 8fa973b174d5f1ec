#include "app/controls/vxControlInputText.h"

#include "engine/core/utils.h"

vxControlInput parseInputText(const std::string& text) {
    vxControlInput in;
    for (int c = 1; c <= 8; ++c) {
        if (text == utils::format("Controller channel %d", c)) {
            in.type = 3;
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
    // Only the two shapes the formatter writes name keys: "Keyboard 'c'" and "Keyboard 'c'-'d'".
    // Any other text (the list item "Keyboard key(s)" among them) names none.
    const std::string prefix = "Keyboard '";
    if (text.compare(0, prefix.size(), prefix) == 0) {
        if (text.size() == 12 && text[11] == '\'') {
            in.type = 1;
            in.a = static_cast<unsigned char>(text[10]);
        } else if (text.size() == 16 && text.compare(11, 3, "'-'") == 0 && text[15] == '\'') {
            in.type = 2;
            in.a = static_cast<unsigned char>(text[10]);
            in.b = static_cast<unsigned char>(text[14]);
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
        if (a == 0 || a == 25 || a == 50 || a == 75 || a == 100) return utils::format("Static %d%%", a);
        return "Unmapped";
    case 5:
        return "Multiple inputs";
    default:
        return "Unmapped";
    }
}
