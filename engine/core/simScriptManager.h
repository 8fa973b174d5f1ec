#pragma once
#include <string>
#include <vector>

#include "engine/core/simColour.h"

struct lua_State;

// The one Lua state of the program: registers native functions as globals, runs script files
// (plain or scrambled) and gives native functions their arguments and table access.
//
// Argument accessors take (argument, argumentCount): the value read is the one at stack
// position argument - argumentCount, counted back from the top. A position outside the
// current call's values reads as no value.
class simScriptManager {
public:
    simScriptManager();
    virtual ~simScriptManager();

    using nativeFunction = int (*)(lua_State*);
    void registerFunction(nativeFunction function, const std::string& name);

    // Finds (simResources::findFile), reads and runs a script file; scrambled files are
    // unscrambled first.
    bool executeFile(const std::string& folder, const std::string& name, int searchBase);
    // Finds (simResources::findFile) and reads a script file's bytes; false, logged ("Script
    // not found", "Script not opened"), when it cannot.
    static bool readScriptFile(const std::string& folder, const std::string& name, int searchBase, std::string& bytes);
    // Runs a plain script file at most once successfully per name.
    bool runOnce(const std::string& folder, const std::string& name, int searchBase);
    // Compiles and runs a text; errors go to _ALERT (or the standard error stream) only.
    int runString(const std::string& source);

    // Limits of a chunk run in a table of its own: Lua instructions and bytes of memory the
    // state may grow by while it runs.
    struct runLimits {
        long instructions = 1000000;
        size_t memory = 4u << 20;
    };
    // Runs the bytes of a settings file (plain or scrambled) as text only, with the table on
    // top of the stack as the chunk's globals: the chunk sees nothing of the program (no
    // functions, no os, io or loaders) and can only fill that table. It runs within the
    // limits. The table stays on the stack. False when the chunk is precompiled, does not
    // compile, raises an error or overruns a limit; `error` then says why.
    bool runInTable(const std::string& bytes, const std::string& chunkName, const runLimits& limits,
                    std::string& error);

    // Calls the function on the stack below argumentCount arguments, protected. A failure is
    // reported like a failed script (the serious error names `name`) and the program goes on;
    // on success resultCount results are left on the stack, on failure none.
    bool callFunction(int argumentCount, int resultCount, const std::string& name);
    // Calls the global function `function` with text arguments, protected, discarding results.
    // False (and a report) when it fails; false without a report when no such function exists.
    bool callGlobalFunction(const std::string& function, const std::vector<std::string>& arguments);
    // Whether the global `function` is a function.
    bool hasGlobalFunction(const std::string& function);

    std::string getString(int argument, int argumentCount);
    double getNumber(int argument, int argumentCount);
    bool isString(int argument, int argumentCount);
    bool isNumber(int argument, int argumentCount);
    bool isTable(int argument, int argumentCount);
    bool isFunction(int argument, int argumentCount);
    void getVector(int argument, int argumentCount, float& x, float& y, float& z);
    simColour getColour(int argument, int argumentCount);

    void pop(int n);
    void pushNumber(double value);
    void pushString(const std::string& text);
    void getGlobal(const std::string& name);
    void createGlobalTable(const std::string& name);
    bool pushGlobalTable(const std::string& name);
    bool pushTableField(const std::string& name);
    bool pushTableElement(int index);
    bool pushTableElementAt(int index, int argument, int argumentCount);
    void setTableField();
    void createTableField(const std::string& name, double value);
    void createTableField(const std::string& name, const std::string& text);
    void createTableField(const std::string& name, const char* text) { createTableField(name, std::string(text)); }
    int tableSize(int argument, int argumentCount);

    lua_State* getState() const { return state; }
    const std::vector<std::string>& getRunOnceList() const { return runOnceList; }

    // The plain bytes of a script file: unscrambled when it starts with the marker
    // 00 01 02 04 08 10 20 40, otherwise the bytes unchanged.
    static std::string unscramble(const std::string& bytes);
    // The scrambled form of plain bytes (the marker, then each byte as a pair summing to it).
    static std::string scramble(const std::string& plain);
    // The text as a Lua string literal in double quotes: quotes, backslashes and control bytes
    // escaped, so that any text reads back unchanged.
    static std::string quoteText(const std::string& text);

private:
    // The absolute stack index of argument - argumentCount, or 0 when outside the stack.
    int _index(int offset) const;
    // Whether the value at that offset passes Lua's test for the type (false outside the call).
    bool _isType(int offset, int type) const;
    void _reportScriptFailure(const std::string& name);

    lua_State* state = nullptr;
    std::vector<std::string> runOnceList;
};

extern simScriptManager* g_scriptManager;
