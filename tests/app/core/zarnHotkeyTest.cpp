/*
 * Checks the text made from a key code and its modifiers, one table row at a time.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/zarnHotkey.h"

TEST(formatKeyName, NamesLettersDigitsFunctionKeysPauseAndSpaceWithTheirModifiers) {
    struct keyCase {
        int code;
        bool ctrl, shift;
        const char* text;
    };
    // SHIFT precedes CTRL; a code without a name still keeps its prefix, so 220 with ctrl gives
    // "CTRL + ".
    const keyCase cases[] = {
        {'X', true, true, "SHIFT + CTRL + X"},
        {'X', true, false, "CTRL + X"},
        {'7', false, true, "SHIFT + 7"},
        {'A', false, false, "A"},
        {112, false, false, "F1"},
        {123, false, false, "F12"},
        {19, false, false, "PAUSE"},
        {32, false, false, "SPACE"},
        {124, false, false, ""},  // F13: no name
        {'a', false, false, ""},
        {0, false, false, ""},
        {220, true, false, "CTRL + "},
    };
    // A mismatch doesn't end the loop, so later rows still run.
    for (const keyCase& c : cases) EXPECT_EQ(formatKeyName(c.code, c.ctrl, c.shift), c.text) << c.code;
}
