#pragma once
#include <string>

struct lua_State;

// The one Lua state of the program: registers native functions as globals and runs scripts.
class simScriptManager {
public:
    simScriptManager();
    virtual ~simScriptManager();

    using nativeFunction = int (*)(lua_State*);
    void registerFunction(const std::string& name, nativeFunction function);
    lua_State* getState() const { return state; }

private:
    lua_State* state = nullptr;
};

extern simScriptManager* g_scriptManager;

// Registers the engine's script functions.
void simRegisterEngineScriptFunctions();
