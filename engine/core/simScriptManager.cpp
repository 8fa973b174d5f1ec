/*
 * Owns a Lua state, decides what scripts can reach in it, and runs files, strings and functions
 * there. Script bytes pass through loadText, which takes text only, and the host's own entry
 * points run them under lua_pcall; on failure they report and cut the stack back to its earlier
 * height. Native functions fetch their arguments through the readers further down, which count
 * back from the stack top. The constructor publishes the object in g_scriptManager, through which
 * argument readers and function registration reach it.
 */
#include "engine/core/simScriptManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

simScriptManager* g_scriptManager = nullptr;

namespace {

// The prefix that scramble writes and unscramble tests for; bytes that do not start with it are
// taken as plain text.
const unsigned char scrambleMarker[8] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

// Key of the registry table in which table.setn records sizes (weak keys, as Lua 5.0 kept them).
const char* const sizesKey = "corvane.tableSizes";

// Lua 5.0's size rule: the table's numeric field "n", else the size recorded by table.setn,
// else the count of elements before the first nil. Raw reads only.
int tableSizeAt(lua_State* L, int t) {
    // t must be an absolute index, since the pushes below would shift a negative one. A table {5,
    // 6, nil, 8} with neither "n" nor a recorded size counts 2: position 3 is nil and ends the
    // loop.
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        int n = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        if (n >= 0) return n;  // a negative "n" is not a size
    } else {
        lua_pop(L, 1);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, sizesKey);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, t);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) >= 0) {
            int n = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 2);
            return n;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    int n = 0;
    for (;;) {
        lua_rawgeti(L, t, n + 1);
        bool isNil = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (isNil) break;
        ++n;
    }
    return n;
}

int tableGetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, tableSizeAt(L, 1));
    return 1;
}

// Writes the size where tableSizeAt looks: into "n" when the table already has a numeric one,
// otherwise into the registry table with the table itself as key. A size recorded beside a valid
// "n" would have no effect, because the field is read first.
int tableSetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number n = luaL_checknumber(L, 2);
    lua_pushliteral(L, "n");
    lua_rawget(L, 1);
    bool hasField = lua_type(L, -1) == LUA_TNUMBER;
    lua_pop(L, 1);
    if (hasField) {
        lua_pushliteral(L, "n");
        lua_pushnumber(L, n);
        lua_rawset(L, 1);
    } else {
        lua_getfield(L, LUA_REGISTRYINDEX, sizesKey);
        lua_pushvalue(L, 1);
        lua_pushnumber(L, n);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_settop(L, 1);
    return 1;
}

// An ordinary (metamethod-aware) read, run inside a protected call: table and key are the
// two arguments, the value the result.
int protectedGetTable(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Lua calls this for an error outside any protected call and ends the process once it returns, so
// printing the message is all that is left to do.
int atPanic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", message ? message : "(no message)");
    return 0;
}

// Lua 5.1 loads precompiled chunks as readily as text, and a crafted one can crash or subvert
// the interpreter. Scripts come with models, sites and update packages, so every chunk is
// loaded as text only: one that starts with the binary signature is refused before lua_load.
const char* const precompiledRefused = "precompiled chunk refused: scripts are loaded as text only";

bool isPrecompiled(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

// luaL_loadbuffer for text only: a precompiled chunk leaves its message on the stack and
// answers LUA_ERRSYNTAX, as text that does not compile would.
int loadText(lua_State* L, const char* data, size_t size, const char* chunkName) {
    if (isPrecompiled(data, size)) {
        // Only a file's name is repeated: other chunk names are the chunk's own bytes.
        if (chunkName[0] == '@') lua_pushfstring(L, "%s: %s", chunkName + 1, precompiledRefused);
        else lua_pushstring(L, precompiledRefused);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

// luaL_loadfile for text only. Like it, a first line starting with '#' is skipped (its line
// break kept, so line numbers hold); the signature is checked after it.
int loadTextFile(lua_State* L, const char* path) {
    std::string bytes;
    std::string chunkName = std::string("@") + path;
    if (!platformFiles::readFile(path, bytes)) {
        lua_pushfstring(L, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    size_t start = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        start = bytes.find('\n');
        if (start == std::string::npos) start = bytes.size();
        size_t next = std::min(start + 1, bytes.size());
        if (isPrecompiled(bytes.data() + next, bytes.size() - next)) start = next;  // refused below
    }
    return loadText(L, bytes.data() + start, bytes.size() - start, chunkName.c_str());
}

// The base library's loaders, text only; otherwise as Lua 5.1 defines them.
int loadResult(lua_State* L, int status) {
    // On success the compiled function is on top and is the one result. On failure nil goes
    // beneath the message, so the script receives nil, message.
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int textLoadstring(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    return loadResult(L, loadText(L, text, size, chunkName));
}

// The pieces are joined before anything is compiled, so loadText tests the first byte of the whole
// chunk however the reader split it. The reader is called until it gives nil or an empty string:
// "a", "b", nil makes the chunk "ab".
int textLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer pieces;
    luaL_buffinit(L, &pieces);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&pieces);
    }
    luaL_pushresult(&pieces);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    return loadResult(L, loadText(L, text, size, chunkName));
}

int textLoadfile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    return loadResult(L, loadTextFile(L, path));
}

int textDofile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    int base = lua_gettop(L);
    if (loadTextFile(L, path) != 0) lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    // The results have replaced the function above base: with base 1 and two results the top is 3,
    // and 3 - 1 = 2 values are returned.
    return lua_gettop(L) - base;
}

// The opener is run through lua_call, not directly, because Lua 5.1's io library replaces its
// function environment while opening and needs a call frame of its own.
void openLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

}  // namespace

// The order matters: the replacements for the loaders, popen, execute, getn and setn must follow
// the opening of their libraries, which would otherwise overwrite them. g_scriptManager is set
// last, when the state is complete.
simScriptManager::simScriptManager() {
    state = luaL_newstate();
    lua_atpanic(state, atPanic);
    // The libraries scripts may use: base (with coroutine), os, io, string, math, table.
    // No package loader and no debug library.
    openLibrary(state, luaopen_base, "");
    openLibrary(state, luaopen_os, LUA_OSLIBNAME);
    openLibrary(state, luaopen_io, LUA_IOLIBNAME);
    openLibrary(state, luaopen_string, LUA_STRLIBNAME);
    openLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(state, luaopen_table, LUA_TABLIBNAME);

    // The base library's loaders load text only.
    const luaL_Reg textLoaders[] = {{"loadstring", textLoadstring}, {"load", textLoad},
                                    {"loadfile", textLoadfile}, {"dofile", textDofile}};
    for (const luaL_Reg& loader : textLoaders) {
        lua_pushcfunction(state, loader.func);
        lua_setglobal(state, loader.name);
    }

    // Scripts may not start programs (model and package scripts come from outside).
    lua_getglobal(state, LUA_IOLIBNAME);
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        lua_setfield(state, -2, "popen");
    }
    lua_pop(state, 1);
    lua_getglobal(state, LUA_OSLIBNAME);
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        lua_setfield(state, -2, "execute");
    }
    lua_pop(state, 1);

    // Lua 5.0's table sizes: table.getn honours "n" and sizes recorded by table.setn.
    lua_newtable(state);
    // This second table is the metatable of the first. Weak keys let a table with a recorded size
    // be collected, and its record goes with it.
    lua_newtable(state);
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, sizesKey);
    lua_getglobal(state, LUA_TABLIBNAME);
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, tableGetn);
        lua_setfield(state, -2, "getn");
        lua_pushcfunction(state, tableSetn);
        lua_setfield(state, -2, "setn");
    }
    lua_pop(state, 1);

    g_scriptManager = this;
}

// The state is closed while g_scriptManager is still set, so finalizers that call native functions
// can find it. The pointer is cleared only if it is this object's, which leaves a manager
// constructed later in place.
simScriptManager::~simScriptManager() {
    if (state) lua_close(state);
    state = nullptr;
    if (g_scriptManager == this) g_scriptManager = nullptr;
    runOnceList.clear();
}

// Globals are read and written raw from native code: a metatable that a script set on the
// globals table must not raise an error where no protected call could catch it.
namespace {
void setGlobalRaw(lua_State* L, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}
void getGlobalRaw(lua_State* L, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
}
}  // namespace

void simScriptManager::registerFunction(nativeFunction function, const std::string& name) {
    lua_pushcfunction(state, function);
    setGlobalRaw(state, name);
}

// ---------------------------------------------------------------------------------------------
// Running scripts

std::string simScriptManager::unscramble(const std::string& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), scrambleMarker, 8) != 0) return bytes;
    std::string plain;
    plain.reserve((bytes.size() - 8) / 2);
    // After the marker come byte pairs, each giving one character as its sum modulo 256. The loop
    // asks for a complete pair: 12 bytes give 2 characters, and 13 also give 2, the odd last byte
    // being left out.
    for (size_t i = 0; 9 + 2 * i < bytes.size(); ++i) {
        unsigned a = static_cast<unsigned char>(bytes[8 + 2 * i]);
        unsigned b = static_cast<unsigned char>(bytes[9 + 2 * i]);
        plain += static_cast<char>((a + b) & 0xFF);
    }
    return plain;
}

// Each pair is the seed and the character minus the seed, so unscramble only has to add. The first
// seed is (90 * 73 + 41) & 0xFF = 211; for 'A' (65) the second byte is 65 - 211 wrapped to 110,
// and 211 + 110 = 321 gives 65 again.
std::string simScriptManager::scramble(const std::string& plain) {
    std::string out(reinterpret_cast<const char*>(scrambleMarker), 8);
    unsigned seed = 0x5A;
    for (unsigned char c : plain) {
        seed = (seed * 73 + 41) & 0xFF;
        out += static_cast<char>(seed);
        out += static_cast<char>((c - seed) & 0xFF);
    }
    return out;
}

std::string simScriptManager::quoteText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 32 || c == 127) {
                    // Three digits are needed because Lua reads up to three after a backslash:
                    // byte 1 followed by the character '2' becomes \0012, which reads back as
                    // both, while \12 would be the single byte 12.
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\%03u", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void simScriptManager::_reportScriptFailure(const std::string& name) {
    reportSeriousError("simScriptManager::executeFile - error running script: " + name);
    simLog("ERROR IN FILE]");
}

bool simScriptManager::readScriptFile(const std::string& folder, const std::string& name, int searchBase,
                                      std::string& bytes) {
    std::string path = simResources::findFile(folder, name, searchBase);
    if (path == "NULL") {
        simLog("ERROR: simScriptManager::run: Script not found: " + name + "\n");
        return false;
    }
    if (!platformFiles::readFile(path, bytes)) {
        simLog("ERROR: simScriptManager::run: Script not opened: " + name + "\n");
        return false;
    }
    return true;
}

bool simScriptManager::executeFile(const std::string& folder, const std::string& name, int searchBase) {
    std::string bytes;
    if (!readScriptFile(folder, name, searchBase, bytes)) return false;
    std::string plain = unscramble(bytes);
    bytes.clear();
    if (isPrecompiled(plain.data(), plain.size()))
        simLog("ERROR: simScriptManager::run: Precompiled script refused, scripts are loaded as text only: " + name +
               "\n");
    int top = lua_gettop(state);
    // A refused precompiled script still comes here, so that loadText's error status leads to the
    // same report and stack cleanup as a syntax error.
    int status = loadText(state, plain.data(), plain.size(), "line");
    plain.clear();
    if (status == 0) status = lua_pcall(state, 0, 0, 0);
    if (status == 0) return true;
    _reportScriptFailure(name);
    lua_settop(state, top);
    return false;
}

// Only the name is remembered, so the same name in another folder counts as already run. False
// means already run, not found or failed. The name is stored after a successful run, so a failed
// script is tried again at the next call.
bool simScriptManager::runOnce(const std::string& folder, const std::string& name, int searchBase) {
    if (std::find(runOnceList.begin(), runOnceList.end(), name) != runOnceList.end()) return false;
    std::string path = simResources::findFile(folder, name, searchBase);
    if (path == "NULL") return false;
    int top = lua_gettop(state);
    int status = loadTextFile(state, path.c_str());
    if (status == 0) status = lua_pcall(state, 0, 0, 0);
    if (status == 0) {
        runOnceList.push_back(name);
        return true;
    }
    reportSeriousError("simScriptManager::executeFile - error running script: " + name);
    lua_settop(state, top);
    return false;
}

namespace {

// The budget of the chunk that runInTable is running (one at a time, on the main thread).
struct restrictedRun {
    lua_Alloc allocator = nullptr;
    void* allocatorData = nullptr;
    // Bytes allocated minus bytes freed since the run began; it can drop below zero when the run
    // frees older blocks.
    long long used = 0;
    long long memoryLimit = 0;
    long hookCalls = 0;
    long hookLimit = 0;
    bool memoryExceeded = false;
};
// The hook gets no user pointer, so it finds its budget here, while the allocator gets it through
// ud. Non-null also means that a run is in progress, and runInTable then refuses another.
restrictedRun* activeRun = nullptr;
constexpr int hookInterval = 1000;

void* budgetAllocator(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* run = static_cast<restrictedRun*>(ud);
    // The sizes are compared first because their difference is unsigned. With a limit of 1000 and
    // 900 in use, growing a block from 100 to 250 would make 1050, so Lua gets a null pointer and
    // raises a memory error. Shrinking and freeing are not refused.
    if (nsize > osize && run->used + static_cast<long long>(nsize - osize) > run->memoryLimit) {
        run->memoryExceeded = true;
        return nullptr;
    }
    void* result = run->allocator(run->allocatorData, ptr, osize, nsize);
    // A failed request leaves the old block as it was, so the tally moves only on success or on a
    // free, where a null result is normal.
    if (result || nsize == 0) run->used += static_cast<long long>(nsize) - static_cast<long long>(osize);
    return result;
}

void instructionHook(lua_State* L, lua_Debug*) {
    if (activeRun && ++activeRun->hookCalls > activeRun->hookLimit) luaL_error(L, "the script ran too long");
}

}  // namespace

// The caller leaves a table on top of the stack; the chunk uses it as its globals, and it is on
// top again afterwards, whether or not the chunk succeeded.
bool simScriptManager::runInTable(const std::string& bytes, const std::string& chunkName, const runLimits& limits,
                                  std::string& error) {
    error.clear();
    lua_State* L = state;
    if (!L || !lua_istable(L, -1) || activeRun) {
        error = "no table to run the script in";
        return false;
    }
    const int environment = lua_gettop(L);
    const std::string plain = unscramble(bytes);
    const std::string name = "=" + chunkName;

    restrictedRun run;
    run.allocator = lua_getallocf(L, &run.allocatorData);
    run.memoryLimit = static_cast<long long>(limits.memory);
    // The limit is counted in hook calls: 50000 instructions give 50, and the 51st call, after
    // about 51000 instructions, raises the error. The lower bound of 1 keeps a limit under 1000
    // from stopping the script at its first hook call.
    run.hookLimit = std::max(1L, limits.instructions / hookInterval);
    activeRun = &run;
    // Swapped before loading, so that compiling counts against the memory limit too.
    lua_setallocf(L, budgetAllocator, &run);
    lua_sethook(L, instructionHook, LUA_MASKCOUNT, hookInterval);

    int status = loadText(L, plain.data(), plain.size(), name.c_str());
    if (status == 0) {
        lua_pushvalue(L, environment);
        lua_setfenv(L, -2);
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        error = message ? message : "(error object is not a string)";
    }
    // The hook and the allocator depend on run, a local variable, so both must be undone before
    // returning. The previous allocator can free blocks made meanwhile, because budgetAllocator
    // obtained them from it.
    lua_sethook(L, nullptr, 0, 0);
    lua_setallocf(L, run.allocator, run.allocatorData);
    activeRun = nullptr;
    lua_settop(L, environment);
    if (status != 0 && run.memoryExceeded) error = "the script used too much memory";
    return status == 0;
}

int simScriptManager::runString(const std::string& source) {
    int top = lua_gettop(state);
    int status = loadText(state, source.data(), source.size(), source.c_str());
    if (status == 0) status = lua_pcall(state, 0, LUA_MULTRET, 0);
    if (status != 0) {
        const char* message = lua_tostring(state, -1);
        std::string text = message ? message : "(error object is not a string)";
        // The error goes to the script global _ALERT if that is a function, and to stderr when
        // there is none or it fails itself. The returned status stays that of the source.
        getGlobalRaw(state, "_ALERT");
        if (lua_isfunction(state, -1)) {
            lua_pushstring(state, text.c_str());
            if (lua_pcall(state, 1, 0, 0) != 0) std::fprintf(stderr, "%s\n", text.c_str());
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    }
    // Results are not used by any caller; dropping them keeps the stack from growing.
    lua_settop(state, top);
    return status;
}

// The function and its arguments must already be on the stack. base is the height beneath them:
// with a top of 5 and 2 arguments it is 2, the function being at 3. On success the results take
// their place; on failure the stack is cut to base, so there are no results to pop.
bool simScriptManager::callFunction(int argumentCount, int resultCount, const std::string& name) {
    int base = lua_gettop(state) - argumentCount - 1;
    if (base < 0) return false;
    if (lua_pcall(state, argumentCount, resultCount, 0) == 0) return true;
    _reportScriptFailure(name);
    lua_settop(state, base);
    return false;
}

bool simScriptManager::hasGlobalFunction(const std::string& function) {
    int top = lua_gettop(state);
    getGlobalRaw(state, function);
    bool found = lua_isfunction(state, -1);
    lua_settop(state, top);
    return found;
}

// False means that there is no such function or that it failed. The arguments arrive as Lua
// strings, and results are discarded.
bool simScriptManager::callGlobalFunction(const std::string& function, const std::vector<std::string>& arguments) {
    int top = lua_gettop(state);
    getGlobalRaw(state, function);
    if (!lua_isfunction(state, -1)) {
        lua_settop(state, top);
        return false;
    }
    for (const auto& a : arguments) lua_pushlstring(state, a.data(), a.size());
    bool ok = callFunction(static_cast<int>(arguments.size()), 0, function);
    lua_settop(state, top);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Arguments

int simScriptManager::_index(int offset) const {
    // The offset is argument - argumentCount, and 0 means no value. With 5 values and a count of
    // 3, argument 0 has offset -3 and index 5 + 1 - 3 = 3; with only 2 values it gets 0. The top
    // is read afresh each time, so anything a function has pushed must be popped before it reads
    // another argument.
    int top = lua_gettop(state);
    if (offset >= 0) return 0;
    int index = top + 1 + offset;
    return index >= 1 ? index : 0;
}

std::string simScriptManager::getString(int argument, int argumentCount) {
    int i = _index(argument - argumentCount);
    // lua_isstring also accepts a number, which lua_tolstring then converts to a string in its
    // stack slot. Copying by length keeps zero bytes within the text.
    if (i && lua_isstring(state, i)) {
        size_t length = 0;
        const char* text = lua_tolstring(state, i, &length);
        return std::string(text, length);
    }
    reportSeriousError("getString - invalid value");
    return std::string();
}

double simScriptManager::getNumber(int argument, int argumentCount) {
    int i = _index(argument - argumentCount);
    if (i && lua_isnumber(state, i)) return lua_tonumber(state, i);
    reportSeriousError("getNumber - invalid value");
    return 0;
}

bool simScriptManager::isString(int argument, int argumentCount) { return _isType(argument - argumentCount, LUA_TSTRING); }
bool simScriptManager::isNumber(int argument, int argumentCount) { return _isType(argument - argumentCount, LUA_TNUMBER); }
bool simScriptManager::isTable(int argument, int argumentCount) { return _isType(argument - argumentCount, LUA_TTABLE); }
bool simScriptManager::isFunction(int argument, int argumentCount) { return _isType(argument - argumentCount, LUA_TFUNCTION); }

bool simScriptManager::_isType(int offset, int type) const {
    int i = _index(offset);
    if (!i) return false;
    // Lua's own tests: a number counts as a text, and a text that reads as a number as a number.
    switch (type) {
        case LUA_TSTRING: return lua_isstring(state, i) != 0;
        case LUA_TNUMBER: return lua_isnumber(state, i) != 0;
        default: return lua_type(state, i) == type;
    }
}

// Reads three consecutive arguments without reporting errors: a missing or non-numeric one gives
// 0. With a count of 3 and argument 1, x and y come from the last two values and z is 0.
void simScriptManager::getVector(int argument, int argumentCount, float& x, float& y, float& z) {
    float* out[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        int i = _index(argument - argumentCount + k);
        *out[k] = i ? static_cast<float>(lua_tonumber(state, i)) : 0.0f;
    }
}

// Takes four consecutive arguments in the order alpha, red, green, blue. Fractions are cut off,
// missing values are 0, and no range is enforced here.
simColour simScriptManager::getColour(int argument, int argumentCount) {
    int values[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        int i = _index(argument - argumentCount + k);
        values[k] = i ? static_cast<int>(lua_tonumber(state, i)) : 0;
    }
    simColour c;
    c.alpha = values[0];
    c.red = values[1];
    c.green = values[2];
    c.blue = values[3];
    return c;
}

// ---------------------------------------------------------------------------------------------
// Stack and tables

void simScriptManager::pop(int n) {
    // Asking for more than there is empties the stack; a negative number passed to lua_settop
    // would be read as a position relative to the top.
    int top = lua_gettop(state);
    lua_settop(state, n >= top ? 0 : top - n);
}

void simScriptManager::pushNumber(double value) { lua_pushnumber(state, value); }

void simScriptManager::pushString(const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }

void simScriptManager::getGlobal(const std::string& name) { getGlobalRaw(state, name); }

void simScriptManager::createGlobalTable(const std::string& name) {
    lua_newtable(state);
    setGlobalRaw(state, name);
}

// The value is pushed even when the answer is false, so the caller has one value to pop in both
// cases. pushTableField, by contrast, pushes nothing when it answers false.
bool simScriptManager::pushGlobalTable(const std::string& name) {
    getGlobal(name);
    return lua_istable(state, -1);
}

// The read can run a script's __index metamethod, which may raise an error, hence the protected
// call. An error message is exchanged for nil, so true means exactly one new value above the
// table, and a missing field is also true with nil.
bool simScriptManager::pushTableField(const std::string& name) {
    if (!lua_istable(state, -1)) return false;
    int table = lua_gettop(state);
    lua_pushcfunction(state, protectedGetTable);
    lua_pushvalue(state, table);
    lua_pushlstring(state, name.data(), name.size());
    if (lua_pcall(state, 2, 1, 0) != 0) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    return true;
}

bool simScriptManager::pushTableElement(int index) {
    if (!lua_istable(state, -1)) return false;
    // Kept as an absolute index, because pushing the function moves the table away from -1.
    int table = lua_gettop(state);
    lua_pushcfunction(state, protectedGetTable);
    lua_pushvalue(state, table);
    lua_pushnumber(state, index);
    if (lua_pcall(state, 2, 1, 0) != 0) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    return true;
}

// Reads raw, so no metamethod runs and no protected call is needed. The pushed element shifts the
// argument positions until it is popped.
bool simScriptManager::pushTableElementAt(int index, int argument, int argumentCount) {
    int i = _index(argument - argumentCount);
    if (!i || !lua_istable(state, i)) return false;
    lua_rawgeti(state, i, index);
    return true;
}

// Expects table, key and value, the value on top, and leaves the table. If there is no table in
// third place, key and value are dropped all the same, so the caller's stack height comes out
// equal.
void simScriptManager::setTableField() {
    if (lua_gettop(state) < 3 || !lua_istable(state, -3)) {
        pop(2);
        return;
    }
    // A raw store: the table and key come from native code, and an error here would have no
    // protected call to return to.
    lua_rawset(state, -3);
}

// The table stays on top, ready for further fields; after the two pushes it is at -3. Without a
// table the stack is left as it was.
void simScriptManager::createTableField(const std::string& name, double value) {
    if (!lua_istable(state, -1)) {
        reportSeriousError("createTableField - invalid table");
        return;
    }
    lua_pushlstring(state, name.data(), name.size());
    lua_pushnumber(state, value);
    lua_rawset(state, -3);
}

void simScriptManager::createTableField(const std::string& name, const std::string& text) {
    if (!lua_istable(state, -1)) {
        reportSeriousError("createTableField - invalid table");
        return;
    }
    lua_pushlstring(state, name.data(), name.size());
    lua_pushlstring(state, text.data(), text.size());
    lua_rawset(state, -3);
}

// A result of 0 stands for an empty table as well as for an argument that is no table; only the
// second is reported.
int simScriptManager::tableSize(int argument, int argumentCount) {
    int i = _index(argument - argumentCount);
    if (!i || !lua_istable(state, i)) {
        reportSeriousError("tableSize - nvalid value");
        return 0;
    }
    return tableSizeAt(state, i);
}
