#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/simScriptManager.h"
#include "platform/window/platformMessageBox.h"

// Any script file: the scrambled-form reader gives at most half the payload, the chunk is
// compiled (not run: a script may loop for ever), and the argument readers and table helpers,
// used at positions taken from the input, never read outside the values on the stack.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        return true;
    }();
    (void)quiet;
    static simScriptManager* host = new simScriptManager();

    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string plain = simScriptManager::unscramble(bytes);
    if (size >= 8 && plain.size() > (size - 8) / 2 && plain != bytes) __builtin_trap();

    lua_State* L = host->getState();
    lua_settop(L, 0);
    if (luaL_loadbuffer(L, plain.data(), plain.size(), "line") != 0) lua_pop(L, 1);
    else lua_pop(L, 1);

    // A few values of each kind, then reads at positions chosen by the input.
    lua_pushnumber(L, 1.5);
    lua_pushstring(L, "text");
    lua_newtable(L);
    lua_pushnumber(L, 7);
    lua_rawseti(L, -2, 1);
    lua_pushnil(L);
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
        int argument = static_cast<int8_t>(data[i]);
        int count = static_cast<int8_t>(data[i + 1]);
        (void)host->getString(argument, count);
        (void)host->getNumber(argument, count);
        float x, y, z;
        host->getVector(argument, count, x, y, z);
        (void)host->getColour(argument, count);
        (void)host->tableSize(argument, count);
        if (host->pushTableElementAt(argument, argument, count)) lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return 0;
}
