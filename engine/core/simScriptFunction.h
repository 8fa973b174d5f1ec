#pragma once
#include <cstddef>
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simScriptManager.h"

// One script function of a family: the Lua global's name, its native body and how many
// arguments it reads. Each subsystem keeps one table of these per family, in the file that
// owns the family, and registers it with simRegisterScriptFunctions:
//
//     static const simScriptFunction objectBodyFunctions[] = {
//         {"object_addBodyForce", &addBodyForce, 9},
//         ...
//     };
//     simRegisterScriptFunctions(objectBodyFunctions);
//
// The body reads its arguments through simScriptArguments, which takes the count from the
// table, so the count is written once.
struct simScriptFunction {
    const char* name;
    simScriptManager::nativeFunction function;
    int argumentCount;
};

// A family's table as a whole, in registration order (for registering it elsewhere and for tests).
struct simScriptFunctionTable {
    simScriptFunctionTable(const simScriptFunction* rows, size_t count) : rows(rows), count(count) {}
    template <size_t N>
    simScriptFunctionTable(const simScriptFunction (&table)[N]) : rows(table), count(N) {}
    const simScriptFunction* begin() const { return rows; }
    const simScriptFunction* end() const { return rows + count; }
    size_t size() const { return count; }
    const simScriptFunction& operator[](size_t i) const { return rows[i]; }

    const simScriptFunction* rows;
    size_t count;
};

// Registers each function of the table as a Lua global of the script host (nothing without
// one). The argument count travels with the function as its first upvalue.
void simRegisterScriptFunctions(simScriptFunctionTable table);

// The arguments of one call of a registered script function. Argument k is the k-th of the
// last argumentCount values of the call (the host's rule: a caller may pass more values in
// front, and a position outside the call reads as no value). Errors are reported as the
// host's readers report them ("getNumber - invalid value").
class simScriptArguments {
public:
    // The count registered with the function; a function registered without a table reads
    // every value of the call.
    explicit simScriptArguments(lua_State* state);
    simScriptArguments(lua_State* state, int argumentCount) : state(state), argumentCount(argumentCount) {}

    int count() const { return argumentCount; }
    std::string getString(int argument) const;
    double getNumber(int argument) const;
    bool isString(int argument) const;
    bool isNumber(int argument) const;
    bool isTable(int argument) const;
    bool isFunction(int argument) const;
    void getVector(int argument, float& x, float& y, float& z) const;
    simColour getColour(int argument) const;
    // The number of elements of the table argument ("tableSize - nvalid value" when it is none).
    int tableSize(int argument) const;
    // Pushes element index (1-based) of the table argument; false (nothing pushed) when the
    // argument is no table.
    bool pushTableElement(int index, int argument) const;

private:
    lua_State* state;
    int argumentCount;
};
