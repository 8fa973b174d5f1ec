#pragma once
#include <string>
#include <vector>

class simScriptManager;

// Reads the keys of the options table on top of the script host's stack, so that the engine's
// and the application's options read their keys one way, without Lua itself. A key that must be
// present but is missing or of the wrong kind keeps the object's current value and is listed in
// `missing`, so that all such keys are reported together.
class simOptionsReader {
public:
    explicit simOptionsReader(simScriptManager& scripts) : scripts(scripts) {}

    // A number key; `fallback` null means the key is required.
    bool number(const char* key, double& out, const double* fallback);
    // A text key: a missing one takes `fallback` when given, and is listed when `required`.
    bool text(const char* key, std::string& out, const char* fallback, bool required);

    template <typename T>
    void integer(const char* key, T& field, const double* fallback = nullptr) {
        double v = static_cast<double>(field);
        if (number(key, v, fallback) || fallback) field = static_cast<T>(toInt(v));
    }
    void real(const char* key, float& field, const double* fallback = nullptr);
    // Flag: the number compared with 0.
    void flag(const char* key, bool& field, const double* fallback = nullptr);
    // Flag: the number truncated first, so 0.5 is false.
    void integerFlag(const char* key, bool& field, const double* fallback);

    // Truncation toward zero that stays defined for values outside the int range and for NaN.
    static int toInt(double v);
    // Whether a number read from the file can be stored: NaN and the infinities (0/0, 1/0) are
    // no values, treated like a value of the wrong kind.
    static bool usable(double v);
    // Logs each key that kept its value and shows them together as one serious error naming
    // the caller; nothing when the list is empty.
    static void reportUnread(const std::vector<std::string>& keys, const std::string& caller);

    std::vector<std::string> missing;

private:
    simScriptManager& scripts;
};
