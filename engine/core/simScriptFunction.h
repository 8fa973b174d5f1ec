#pragma once
#include <cstddef>
#include <string>

#include "engine/core/simScriptArguments.h"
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
