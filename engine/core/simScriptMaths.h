#pragma once
#include <vector>

#include "engine/core/simScriptFunction.h"

// The script functions maths_* and utils_interpolateTable*: vector maths and table
// interpolation for the scripts, computed in single precision unless stated otherwise.
namespace simScriptMaths {
// The family's table, in registration order.
simScriptFunctionTable scriptFunctionTable();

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
