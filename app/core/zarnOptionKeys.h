#pragma once
#include <string>
#include <vector>

struct lua_State;
class zarnOptions;

// The application block of "options.sim" as one table: for every key its kind, the field it
// fills, what the loader does when the key is absent or of the wrong kind, and (by its place
// in the table) where the writer puts it. The loader and the writer both walk this table.
class zarnOptionKeys {
public:
    enum kind {
        blank,         // an empty line of the file
        comment,       // a literal line (text)
        flag,          // bool; written %d, stored 1 for any number other than 0
        integer,       // int; truncated toward zero
        real,          // float; written %f
        dbl,           // double; written %f
        text,          // std::string; written as an escaped string literal
        pair,          // zarnOptionPair; "{ %d,%d }", both elements read without a test
        vector3,       // float[3]; "{ %f,%f,%f }", each element kept unless a number
        helperFlags,   // bool[4]; "{ 1, 1, 1, 1,  }"
        showDataFlags, // bool[50]; "{1, 0, ..., 0, }"
        model,         // zarnModelSelection of player `index`
        startPosition, // zarnStartPosition of player `index`
        developer,     // developerVersion: written only when set, set only by exactly 1
        lists,         // favourites, recent models, recent flying sites
        hotkeys,       // the 22 hotkeys
        colours,       // the 40 saved colours
    };
    enum rule {
        kept,         // a type test; a failed test keeps the field
        error,        // read without a test: the host's report, then 0 or empty
        replaced,     // a type test; a failed test stores the replacement
        textThenRead, // a text test (a text or a number), then a plain number read
    };
    struct entry {
        kind type;
        std::string key;
        void* field;
        rule load;
        double replacementNumber;
        std::string replacementText;
        int index;
    };

    // The table for one options object, in the writer's order.
    static std::vector<entry> table(zarnOptions& options);
    // Reads every application key from the `options` table on top of the stack.
    static void readKeys(zarnOptions& options, lua_State* L);
    // Appends the application block.
    static void writeKeys(zarnOptions& options, std::string& out);
    // Runs an options file: its chunk sees only a table of its own (no os, io, loaders), runs
    // under an instruction and memory budget, and its `options` table becomes the global one.
    // False (nothing changed) when it cannot be read, does not compile, fails or overruns.
    static bool runOptionsFile(const std::string& path);

    // Budgets of one options file.
    static constexpr int instructionBudget = 20000000;
    static constexpr size_t memoryBudget = 64u << 20;
};
