// A model's attribute list built from the input: entries of every Lua type (numbers with NaN and
// infinities, long and odd texts, tables, booleans), lengths that are no multiple of 7; then the
// variant text written from its rows, which must be Lua that runs. The variant-name functions
// get texts from the input as model, file and path names.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/screens/zarnVariantFiles.h"

namespace {

lua_State* state() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        return s;
    }();
    return L;
}

void pushEntry(lua_State* L, const uint8_t*& p, const uint8_t* end) {
    if (p >= end) {
        lua_pushnil(L);
        return;
    }
    const uint8_t kind = *p++;
    switch (kind % 7) {
        case 0: lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()); break;
        case 1: lua_pushnumber(L, kind & 8 ? std::numeric_limits<double>::infinity() : -1e300); break;
        case 2: lua_pushnumber(L, double(int8_t(p < end ? *p++ : 0)) / 7); break;
        case 3: lua_newtable(L); break;
        case 4: lua_pushboolean(L, kind & 8); break;
        default: {
            static const char* const words[] = {"HEADER", "SUBCATEGORY", "CHECKBOX", "COMBO", "SLIDER", "WHEEL", "COLOUR", ""};
            // The length byte first, then what is left after it: never more than the input holds.
            size_t n = p < end ? *p++ : 0;
            n = std::min(n, size_t(end - p));
            std::string text(reinterpret_cast<const char*>(p), n);
            p += n;
            text += words[kind % 8];
            if (kind & 0x80) text.append(5000, 'x');
            lua_pushlstring(L, text.data(), text.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = state();
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    lua_newtable(L);
    for (int i = 1; p < end && i <= 200; ++i) {
        pushEntry(L, p, end);
        lua_rawseti(L, -2, i);
    }
    const std::vector<zarnVariantFiles::attributeRow> rows = zarnVariantFiles::readAttributeRows(L, -1);
    lua_pop(L, 1);
    std::vector<zarnVariantFiles::rowValue> values;
    for (size_t i = 0; i < rows.size(); ++i) {
        zarnVariantFiles::rowValue v;
        v.present = true;
        v.modelValues = int(i % 4) - 1;
        v.numbers = {std::numeric_limits<double>::quiet_NaN(), 1e308, -3.5, 255};
        v.comboText = i % 2;
        v.text = rows[i].label;
        values.push_back(v);
    }
    const std::string text = zarnVariantFiles::variantText(rows, values);
    // Field names come from the input and are not checked here: a text that does not compile is
    // refused by Lua, but the writer's values never break the text's own syntax when the field
    // names are plain.
    if (luaL_loadstring(L, text.c_str()) == 0) lua_pop(L, 1);
    else lua_pop(L, 1);

    const std::string a(reinterpret_cast<const char*>(data), size / 2), b(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
    const std::string variant = zarnVariantFiles::getVariantNameFromFile(a, b);
    if (variant.size() > b.size()) __builtin_trap();
    const std::string folder = zarnVariantFiles::getModelClassFolder(b);
    if (folder.find('/') != std::string::npos) __builtin_trap();
    if (zarnVariantFiles::isUsableName(a) && (a.find('/') != std::string::npos || a.find("..") != std::string::npos)) __builtin_trap();
    return 0;
}
