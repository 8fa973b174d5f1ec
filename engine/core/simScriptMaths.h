#pragma once
#include <vector>

struct lua_State;

// The script functions maths_* and utils_interpolateTable*: vector maths and table
// interpolation for the scripts, computed in single precision unless stated otherwise.
namespace simScriptMaths {
int uniformAngleDifference(lua_State* L);
int rotateVector(lua_State* L);
int reflectVector(lua_State* L);
int vectorAngles(lua_State* L);
int vectorAngle(lua_State* L);
int vectorAngleCorrected(lua_State* L);
int vectorNormal(lua_State* L);
int interpolateTable(lua_State* L);
int interpolateTableClip(lua_State* L);

// The computations behind the script functions, for native callers and tests.
float angleDifference(float a, float b);
void rotate(const float v[3], float angle1, float angle2, float angle3, float out[3]);
}  // namespace simScriptMaths

namespace utils {
// Piecewise-linear interpolation of values over ascending keys; beyond the ends it
// extrapolates along the end segment, or holds the end value when clip is set. Lists of
// unequal length or with fewer than two entries are reported and give 0.
double interpolateVector(const std::vector<double>& values, const std::vector<double>& keys, double x, bool clip);
}  // namespace utils
