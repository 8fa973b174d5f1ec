/*
 * Gives scripts vector, angle and table-interpolation functions and offers the same computations
 * to native callers. A script function wraps its Lua state in simScriptArguments, reads arguments
 * by zero-based position (a vector takes three in a row), pushes its results on g_scriptManager's
 * stack and returns how many it pushed. That count must match the pushes, since Lua takes it as
 * the number of results. The table near the end pairs each script name with its function, and
 * scriptFunctionTable hands it out. g_scriptManager must exist before any of these functions run.
 */
#include "engine/core/simScriptMaths.h"

#include <lua.hpp>

#include <cmath>

#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

namespace {

struct vec3 {
    float x, y, z;
};

// A zero vector stays zero instead of being divided by its length, so later dot and cross products
// give 0 rather than NaN.
vec3 normalise(vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A row vector times a 3 x 3 matrix given by rows.
vec3 times(vec3 v, const float m[3][3]) {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

vec3 readVector(const simScriptArguments& args, int argument) {
    vec3 v;
    args.getVector(argument, v.x, v.y, v.z);
    return v;
}

// The order of the pushes is the order in which the script receives the results; callers return 3
// to match.
void pushVector(vec3 v) {
    g_scriptManager->pushNumber(v.x);
    g_scriptManager->pushNumber(v.y);
    g_scriptManager->pushNumber(v.z);
}

float toRadians(float degrees) { return static_cast<float>(degrees / 180.0 * 3.1415); }

int interpolate(lua_State* L, bool clip) {
    simScriptArguments args(L);
    simScriptManager& s = *g_scriptManager;
    int n = args.tableSize(0);
    // Elements alternate value, input, value, input, so 4 elements make 2 points and 5 make 3, the
    // last without its input. The test for n >= 1 is needed because (0 - 1) / 2 truncates to 0 and
    // would give an empty table one point.
    int points = n >= 1 ? (n - 1) / 2 + 1 : 0;
    std::vector<double> values, keys;
    // Reads one element as a number (anything else is reported and reads 0); true when the
    // table has no such element.
    auto read = [&](int element, double& out) {
        if (!args.pushTableElement(element, 0)) return true;
        // The nil test has to come before the pop, while the element is still on top of the stack;
        // position 0 of 1 in the next call is that same top value.
        bool missing = lua_isnil(L, -1);
        out = s.getNumber(0, 1);
        s.pop(1);
        return missing;
    };
    // A table's size may claim more elements than it holds (its "n" field or table.setn). The
    // first missing element is reported once and ends the points, as the odd element count of
    // a table does (the last value's missing input reads 0); a point without its value is left
    // out. A size of millions therefore neither reports every missing element nor builds lists
    // of that size.
    for (int p = 0; p < points; ++p) {
        double value = 0, key = 0;
        // A missing value drops the whole point, while a missing input still stores the pair
        // below, so both lists keep equal length.
        if (read(2 * p + 1, value)) break;
        const bool keyMissing = read(2 * p + 2, key);
        values.push_back(value);
        keys.push_back(key);
        if (keyMissing) break;
    }
    double x = args.getNumber(1);
    s.pushNumber(utils::interpolateVector(values, keys, x, clip));
    return 1;
}

}  // namespace

namespace simScriptMaths {

// Works in radians with 6.283 as a full turn. Angles from -3.1415 to 0 move up a turn first; then,
// if one angle is in the first quarter turn and the other in the last, the small one gains a turn
// so that the two compare across the seam. For -0.1 and 0.1, the first becomes 6.183, the second
// 6.383, and the result is 0.2.
float angleDifference(float a, float b) {
    if (a >= -3.1415f && a <= 0.0f) a += 6.283f;
    if (b >= -3.1415f && b <= 0.0f) b += 6.283f;
    if (a <= 1.57075f && b >= 4.71225f) return std::fabs(b - (a + 6.283f));
    if (b <= 1.57075f && a >= 4.71225f) return std::fabs(a - (b + 6.283f));
    return std::fabs(a - b);
}

// Angles are in degrees and the order of the products matters: angle2 turns about y first, then
// angle1 about z, then angle3 about x. With angle1 at 90 and the others 0, (1, 0, 0) becomes about
// (0, 1, 0). The result is complete before out is written, so v and out may be the same array.
void rotate(const float v[3], float angle1, float angle2, float angle3, float out[3]) {
    float r1 = toRadians(angle1), r2 = toRadians(angle2), r3 = toRadians(angle3);
    const float rotY[3][3] = {{std::cos(r2), 0, -std::sin(r2)}, {0, 1, 0}, {std::sin(r2), 0, std::cos(r2)}};
    const float rotZ[3][3] = {{std::cos(r1), std::sin(r1), 0}, {-std::sin(r1), std::cos(r1), 0}, {0, 0, 1}};
    const float rotX[3][3] = {{1, 0, 0}, {0, std::cos(r3), std::sin(r3)}, {0, -std::sin(r3), std::cos(r3)}};
    vec3 r = times(times(times({v[0], v[1], v[2]}, rotY), rotZ), rotX);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

}  // namespace simScriptMaths

namespace {

int uniformAngleDifference(lua_State* L) {
    simScriptArguments args(L);
    float a = static_cast<float>(args.getNumber(0));
    float b = static_cast<float>(args.getNumber(1));
    g_scriptManager->pushNumber(simScriptMaths::angleDifference(a, b));
    return 1;
}

int rotateVector(lua_State* L) {
    simScriptArguments args(L);
    vec3 v = readVector(args, 0);
    vec3 angles = readVector(args, 3);
    float in[3] = {v.x, v.y, v.z}, out[3];
    simScriptMaths::rotate(in, angles.x, angles.y, angles.z, out);
    pushVector({out[0], out[1], out[2]});
    return 3;
}

int reflectVector(lua_State* L) {
    simScriptArguments args(L);
    vec3 v = normalise(readVector(args, 0));
    vec3 n = normalise(readVector(args, 3));
    // Reflection is v - 2(v.n)n on unit vectors, so the input's length is lost. For (1, -1, 0) and
    // normal (0, 1, 0), d is about -1.414 and the result about (0.707, 0.707, 0). A zero normal
    // makes d 0 and returns the normalised input.
    float d = 2.0f * dot(v, n);
    pushVector({v.x - d * n.x, v.y - d * n.y, v.z - d * n.z});
    return 3;
}

int vectorAngles(lua_State* L) {
    simScriptArguments args(L);
    vec3 v = readVector(args, 0);
    // Radians: first the heading in the xz plane, 0 along +z and a quarter turn along +x, then the
    // elevation above that plane. atan2 also copes with a zero divisor.
    g_scriptManager->pushNumber(std::atan2(v.x, v.z));
    g_scriptManager->pushNumber(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)));
    return 2;
}

int vectorAngle(lua_State* L) {
    simScriptArguments args(L);
    vec3 a = normalise(readVector(args, 0));
    vec3 b = normalise(readVector(args, 3));
    // Pushes the cosine, not the angle: 0 for perpendicular vectors and also for a zero one.
    // vectorAngleCorrected goes on to take the arc cosine.
    g_scriptManager->pushNumber(dot(a, b));
    return 1;
}

int vectorAngleCorrected(lua_State* L) {
    simScriptArguments args(L);
    vec3 a = readVector(args, 0);
    vec3 b = readVector(args, 3);
    auto isZero = [](vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; };
    float result = 0;
    if (!isZero(a) && !isZero(b)) {
        // The dot product of the unit vectors is formed in double and then narrowed, so that
        // equal directions give exactly 1 (and the angle 0) despite single-precision rounding.
        double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
        float d = static_cast<float>((double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb));
        // At 1 or above the result stays 0, and below -1 it is clamped, because acos gives NaN
        // outside -1..1.
        if (d < 1.0f) result = std::acos(d < -1.0f ? -1.0f : d);
    }
    g_scriptManager->pushNumber(result);
    return 1;
}

int vectorNormal(lua_State* L) {
    simScriptArguments args(L);
    vec3 a = normalise(readVector(args, 0));
    vec3 b = normalise(readVector(args, 3));
    // The product of unit vectors is not normalised again: its length is the sine of the angle
    // between them, and parallel inputs give zero.
    pushVector(cross(a, b));
    return 3;
}

int interpolateTable(lua_State* L) { return interpolate(L, false); }

int interpolateTableClip(lua_State* L) { return interpolate(L, true); }

// The number in each row equals the count of argument positions its function reads, three per
// vector.
const simScriptFunction mathsFunctions[] = {
    {"maths_uniformAngleDifference", uniformAngleDifference, 2},
    {"maths_rotateVector", rotateVector, 6},
    {"maths_reflectVector", reflectVector, 6},
    {"maths_vectorAngles", vectorAngles, 3},
    {"maths_vectorAngle", vectorAngle, 6},
    {"maths_vectorAngleCorrected", vectorAngleCorrected, 6},
    {"maths_vectorNormal", vectorNormal, 6},
    {"utils_interpolateTable", interpolateTable, 2},
    {"utils_interpolateTableClip", interpolateTableClip, 2},
};

}  // namespace

simScriptFunctionTable simScriptMaths::scriptFunctionTable() { return simScriptFunctionTable(mathsFunctions); }

double utils::interpolateVector(const std::vector<double>& values, const std::vector<double>& keys, double x, bool clip) {
    if (values.size() != keys.size()) {
        reportSeriousError("utils::interpolateVector: tables not of equal size");
        return 0;
    }
    if (values.size() < 2) {
        reportSeriousError("utils::interpolateVector: tables not large enough");
        return 0;
    }
    // The size check above keeps this subtraction from wrapping below zero.
    size_t last = values.size() - 1;
    if (x < keys[0]) {
        if (clip) return values[0];
        // With keys 0 and 10 and values 0 and 100, x = -5 gives -50.
        return values[0] + (x - keys[0]) * (values[0] - values[1]) / (keys[0] - keys[1]);
    }
    if (x >= keys[last]) {
        if (clip) return values[last];
        return values[last] + (x - keys[last]) * (values[last] - values[last - 1]) / (keys[last] - keys[last - 1]);
    }
    for (size_t i = 0; i < last; ++i) {
        if (keys[i] <= x && x < keys[i + 1]) {
            if (keys[i + 1] == keys[i]) return 0;
            // Each interval includes its lower key only. Keys 0 and 10 with values 5 and 15 give
            // 7.5 at x = 2.5.
            return values[i] + (x - keys[i]) / (keys[i + 1] - keys[i]) * (values[i + 1] - values[i]);
        }
    }
    // Reached when x is NaN, as every comparison above is then false.
    return 0;
}
