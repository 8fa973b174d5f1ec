/*
 * Gives a native script function its arguments by passing each request, with the call's argument
 * count, to g_scriptManager, which finds the value by counting back from the top of the Lua stack.
 * The readers therefore need a live script manager, and a value pushed in between shifts the
 * positions until it is popped.
 */
#include "engine/core/simScriptArguments.h"

#include <lua.hpp>

#include "engine/core/simScriptManager.h"

simScriptArguments::simScriptArguments(lua_State* state) {
    // A function registered with a count of 9 reads by 9 however many values the caller passed;
    // without the upvalue, the height of the stack is the count.
    argumentCount = lua_isnumber(state, lua_upvalueindex(1)) ? static_cast<int>(lua_tonumber(state, lua_upvalueindex(1)))
                                                             : lua_gettop(state);
}

// The readers are the host's, so that every function follows one rule for positions and errors.
std::string simScriptArguments::getString(int argument) const { return g_scriptManager->getString(argument, argumentCount); }
double simScriptArguments::getNumber(int argument) const { return g_scriptManager->getNumber(argument, argumentCount); }
bool simScriptArguments::isString(int argument) const { return g_scriptManager->isString(argument, argumentCount); }
bool simScriptArguments::isNumber(int argument) const { return g_scriptManager->isNumber(argument, argumentCount); }
bool simScriptArguments::isTable(int argument) const { return g_scriptManager->isTable(argument, argumentCount); }
bool simScriptArguments::isFunction(int argument) const { return g_scriptManager->isFunction(argument, argumentCount); }
void simScriptArguments::getVector(int argument, float& x, float& y, float& z) const {
    g_scriptManager->getVector(argument, argumentCount, x, y, z);
}
simColour simScriptArguments::getColour(int argument) const { return g_scriptManager->getColour(argument, argumentCount); }
int simScriptArguments::tableSize(int argument) const { return g_scriptManager->tableSize(argument, argumentCount); }
bool simScriptArguments::pushTableElement(int index, int argument) const {
    return g_scriptManager->pushTableElementAt(index, argument, argumentCount);
}
