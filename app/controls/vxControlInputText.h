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

vxControlInput parseInputText(const std::string& text);
std::string formatInputText(int type, int a, int b);
