#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/window/platformMessageBox.h"

// The theme reader: whatever the global `theme` holds (any mix of strings, numbers, tables,
// booleans and nils in the skin and font fields, arrays with holes), taking the theme never
// reads outside the script stack, never leaves values on it and keeps no dangling font.
// The table is built from the input through the Lua API; no input runs as script code.
namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    std::string text() {
        size_t n = next() % 24;
        std::string out;
        for (size_t i = 0; i < n && at < size; ++i) out += static_cast<char>(next());
        return out;
    }
};

const char* const knownIds[] = {"simGuiFontId_main", "simGuiFontId_bold", "simGuiFontId_dialogTitle",
                                "simGuiFontId_menu", ""};

// Pushes one value chosen by the input; tables nest at most `depth` deep.
void pushValue(lua_State* L, reader& r, int depth) {
    switch (r.next() % 7) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, r.next() & 1); break;
        case 2: {
            double v = static_cast<int8_t>(r.next()) * 3.7;
            if (r.next() == 0xFF) v = v / 0.0;  // infinities and NaN
            lua_pushnumber(L, v);
            break;
        }
        case 3: lua_pushstring(L, knownIds[r.next() % 5]); break;
        case 4: {
            std::string t = r.text();
            lua_pushlstring(L, t.data(), t.size());
            break;
        }
        default: {
            lua_newtable(L);
            if (depth <= 0) break;
            int n = r.next() % 7;
            for (int i = 0; i < n; ++i) {
                pushValue(L, r, depth - 1);
                lua_rawseti(L, -2, 1 + r.next() % 6);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        return true;
    }();
    (void)quiet;
    static simScriptManager* host = new simScriptManager();
    lua_State* L = host->getState();
    lua_settop(L, 0);

    reader r{data, size};
    lua_newtable(L);  // theme
    pushValue(L, r, 1);
    lua_setfield(L, -2, "skin");
    lua_newtable(L);  // fonts
    int count = r.next() % 12;
    for (int i = 0; i < count; ++i) {
        pushValue(L, r, 1);
        lua_rawseti(L, -2, i + 1 + (r.next() == 0x7F ? 3 : 0));
    }
    if (r.next() & 1) lua_setfield(L, -2, "fonts");
    else lua_pop(L, 1);
    lua_setglobal(L, "theme");

    new simResources();
    auto* manager = new simGuiElementManager();
    manager->applyTheme();
    if (lua_gettop(L) != 0) __builtin_trap();
    delete manager;
    delete g_resources;
    lua_pushnil(L);
    lua_setglobal(L, "theme");
    return 0;
}
