#pragma once
#include <string>

#include "engine/core/simColour.h"

struct lua_State;

// The arguments of one call of a registered script function. Argument k is the k-th of the
// last argumentCount values of the call (the host's rule: a caller may pass more values in
// front, and a position outside the call reads as no value). Errors are reported as the
// host's readers report them ("getNumber - invalid value").
class simScriptArguments {
public:
    // The count registered with the function; a function registered without a table reads
    // every value of the call.
    explicit simScriptArguments(lua_State* state);
    simScriptArguments(lua_State*, int argumentCount) : argumentCount(argumentCount) {}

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
    int argumentCount;
};
