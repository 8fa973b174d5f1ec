#pragma once
#include <cmath>
#include <string>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicMath.h"

// What the object_* families share: the model of argument 0 with its missing-model report,
// vectors read as one value, the stop values that mean "no stop", and the refusal of values
// that would poison the physics world.
namespace zarnObjectScript {

using simDynamicMath::vec3;

enum missingReport { silent, seriousError, consoleIndexThenError };

// The player slot of a script number, truncated toward zero (-1 when it names none).
inline int slotOf(double number) {
    if (!(number > -2147483648.0 && number < 2147483648.0)) return -1;
    return static_cast<int>(number);
}

// The model of argument 0, or none after the report (report text empty: a serious error of the
// function's own kind, "LUA_<name> - object not found").
inline zarnObject* findModel(const simScriptArguments& args, const char* function, missingReport kind,
                             const char* reportText = nullptr) {
    int slot = slotOf(args.getNumber(0));
    zarnObject* model = zarnModelHost::current().getModel(slot);
    if (model) return model;
    if (kind == silent) return nullptr;
    if (kind == consoleIndexThenError) simLog(utils::toText(slot) + "\n");
    reportSeriousError(reportText ? std::string(reportText) : std::string("LUA_") + function + " - object not found");
    return nullptr;
}

inline vec3 vectorAt(const simScriptArguments& args, int argument) {
    float x, y, z;
    args.getVector(argument, x, y, z);
    return vec3(x, y, z);
}

// -999.9 and 999.9 (as the script gave them) mean no stop: the largest finite floats.
inline float stopValue(double given) {
    if (given == -999.9) return -3.4028235e38f;
    if (given == 999.9) return 3.4028235e38f;
    return static_cast<float>(given);
}

// Values that the physics world can take: finite and no larger than a thousand million (larger
// ones overflow ODE's integration). Others are refused with a report naming the function.
constexpr double largestValue = 1e9;
inline bool isUsable(double v) { return std::isfinite(v) && std::fabs(v) <= largestValue; }

// With a model given (the per-step functions: forces, torques, velocities, parameters), the
// refusal is reported only the first time that model makes it: a script that computes a NaN
// every step would otherwise raise a message box every step.
inline bool usableOrReport(const vec3& v, const char* function, zarnObject* reportOnceFor = nullptr) {
    if (isUsable(v.x) && isUsable(v.y) && isUsable(v.z)) return true;
    std::string text = std::string("LUA_") + function + " - invalid value";
    if (reportOnceFor) reportOnceFor->reportOnce(text);
    else reportSeriousError(text);
    return false;
}

inline bool usableOrReport(double v, const char* function, zarnObject* reportOnceFor = nullptr) {
    if (isUsable(v)) return true;
    std::string text = std::string("LUA_") + function + " - invalid value";
    if (reportOnceFor) reportOnceFor->reportOnce(text);
    else reportSeriousError(text);
    return false;
}

// A script number truncated toward zero; 0 for one that no int can hold.
inline int integerOf(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int>(v);
}

// Script masses reach the physics world multiplied by 0.04; a mass that is not a positive,
// finite number no larger than a million is refused with a report.
constexpr double maximumScriptMass = 1e6;
inline bool massOrReport(double mass, const char* function) {
    if (mass > 0 && mass <= maximumScriptMass) return true;
    reportSeriousError(std::string("LUA_") + function + " - invalid mass");
    return false;
}

inline void push(double value) { g_scriptManager->pushNumber(value); }
inline int push3(const vec3& v) {
    push(v.x);
    push(v.y);
    push(v.z);
    return 3;
}

}  // namespace zarnObjectScript
