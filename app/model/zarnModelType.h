#pragma once
#include <string>
#include <vector>

struct lua_State;

// A model's type table, objectType[<model>], which the model's script (objects/aircraft/<model>.vxm)
// makes: the model itself, the aircraft selection, the attribute dialog and a session's change of
// model all reach its values and functions through it.
namespace zarnModelType {

// Pushes objectType[model] and returns true when it is a table; otherwise pushes nothing.
bool push(lua_State* L, const std::string& model);

enum class callResult { noType, noFunction, failed, done };
// Calls objectType[model][function] with the numbers as arguments, protected: a failure is
// reported as a failed script ("<model>.<function>") and the program goes on. The stack is left
// as it was.
callResult call(lua_State* L, const std::string& model, const std::string& function,
                const std::vector<double>& arguments = {});

}  // namespace zarnModelType
