#pragma once
#include <string>

// A record the application keeps with a row of a list, a tree item or a menu entry: a tag, a
// text and an object it does not own. Copied by value.
struct simGuiItemData {
    simGuiItemData() = default;
    explicit simGuiItemData(const std::string& itemText) : text(itemText) {}
    explicit simGuiItemData(void* itemPointer) : pointer(itemPointer) {}

    int kind = 0;
    std::string text;
    void* pointer = nullptr;
};
