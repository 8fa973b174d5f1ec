#pragma once
#include <string>

// The texts in which screens and wizards choose a mapping's input: "Unmapped",
// "Controller channel %d", "Keyboard '%c'", "Keyboard '%c'-'%c'", "Static 0%" ... "Static 100%",
// "Multiple inputs"; turned into (type, A, B) and back.
struct vxControlInput {
    int type = 0;
    int a = 0;
    int b = 0;
};

// parseInputText also takes the key names that displayInputText writes.
vxControlInput parseInputText(const std::string& text);
std::string formatInputText(int type, int a, int b);

// The name of a key as the pilot knows it: the letter or digit itself, and for the codes
// 0x61-0x7A, whose characters would read as lower-case letters, "Num 1" .. "Num 9", the number
// pad's operators ("Num *", "Num +", "Num Sep", "Num -", "Num .", "Num /") and "F1" .. "F11".
std::string keyDisplayName(int code);
// The input text as screens show it: formatInputText with each key's name in place of its
// character ("Keyboard 'F1'" for the key stored as "Keyboard 'p'").
std::string displayInputText(int type, int a, int b);
