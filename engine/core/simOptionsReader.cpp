/*
 * Turns entries of the options table into typed fields. The numeric readers seed a double from the
 * field, let number() fetch the key, and store the result only if there was a value or a
 * fall-back. Each fetch pops what it pushed, so the table is back on top of the stack for the next
 * key.
 */
#include "engine/core/simOptionsReader.h"

#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

int simOptionsReader::toInt(double v) {
    // NaN is the one value that differs from itself. The range is tested before the cast, which is
    // undefined outside int: 3000000000 becomes 2147483647, and -2.9 becomes -2.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

bool simOptionsReader::usable(double v) { return std::isfinite(v); }

void simOptionsReader::reportUnread(const std::vector<std::string>& keys, const std::string& caller) {
    if (keys.empty()) return;
    std::string list;
    for (const auto& k : keys) {
        simLog("ERROR: options: missing or invalid value for " + k + ", default kept\n");
        list += (list.empty() ? "" : ", ") + k;
    }
    reportSeriousError(caller + " - missing or invalid options, defaults kept: " + list);
}

// Returns false even when the fall-back was used, so callers test for both; with neither value nor
// fall-back, `out` is untouched.
bool simOptionsReader::number(const char* key, double& out, const double* fallback) {
    scripts.pushTableField(key);
    // NaN and the infinities (0/0, 1/0 in the file) are no values: treated like a key of the
    // wrong kind, and reported even where a missing key quietly takes its fallback.
    const bool number = scripts.isNumber(0, 1);
    bool ok = number && usable(scripts.getNumber(0, 1));
    if (ok) out = scripts.getNumber(0, 1);
    else if (fallback) out = *fallback;
    if (!ok && (!fallback || number)) missing.push_back(key);
    scripts.pop(1);
    return ok;
}

// A fall-back takes precedence over `required`: a key that has one is not listed.
bool simOptionsReader::text(const char* key, std::string& out, const char* fallback, bool required) {
    scripts.pushTableField(key);
    bool ok = scripts.isString(0, 1);
    if (ok) out = scripts.getString(0, 1);
    else if (fallback) out = fallback;
    else if (required) missing.push_back(key);
    scripts.pop(1);
    return ok;
}

void simOptionsReader::real(const char* key, float& field, const double* fallback) {
    double v = field;
    if (number(key, v, fallback) || fallback) field = static_cast<float>(v);
}

void simOptionsReader::flag(const char* key, bool& field, const double* fallback) {
    double v = field ? 1 : 0;
    // No truncation here, so 0.5 gives true where integerFlag gives false.
    if (number(key, v, fallback) || fallback) field = v != 0;
}

void simOptionsReader::integerFlag(const char* key, bool& field, const double* fallback) {
    double v = field ? 1 : 0;
    if (number(key, v, fallback) || fallback) field = toInt(v) != 0;
}
