/*
 * Loads and saves the program's options as a Lua script. One ordered table of entries ties each
 * key to a field of zarnOptions, a kind and a load rule; reading and writing both walk that table,
 * so a key added there is handled in both directions. Loading takes two steps: runOptionsFile runs
 * the script and publishes its `options` table as a global, then readKeys, with that table on top
 * of the Lua stack, copies values into the fields. The readers share that stack and expect the
 * value or list they work on at its top, so each push needs its matching pop. Numbers that are NaN
 * or infinite are gathered by name and reported together at the end.
 */
#include "app/core/zarnOptionKeys.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptionsReader.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"
#include "platform/random/platformRandom.h"

namespace {

using entry = zarnOptionKeys::entry;

// Keys (and list elements, as "key[n]") whose number was NaN or infinite: each keeps the value
// it had and is reported once the file is read.
using unusableKeys = std::vector<std::string>;

// Here i is the Lua index, counted from 1. Nested lists apply it twice: the second part of the
// third hotkey is reported as "hotkeys[3][2]".
std::string elementName(const std::string& key, int i) { return key + "[" + std::to_string(i) + "]"; }

// Truncation toward zero that stays defined for NaN and for values outside the int range.
int toInt(double v) {
    // NaN is the one value that differs from itself. It has to go first, because it would fail
    // both range tests below and reach the cast.
    if (!(v == v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined in C++. A value of 3e9 becomes 2147483647.
    if (v >= 2147483647.0) return 2147483647;
    // The lowest int is spelled as a subtraction because 2147483648 does not fit an int, so its
    // negation would not have type int.
    if (v <= -2147483648.0) return -2147483647 - 1;
    // The fraction is dropped, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(v);
}

// A 32-bit float that stays finite: huge values are clamped, NaN becomes 0.
float toFloat(double v) {
    if (!(v == v)) return 0;
    // The comparison is made in double, before narrowing, so 1e300 becomes FLT_MAX instead of an
    // out-of-range conversion.
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// Used when writing: "%f" would print an infinity or NaN as a word, which Lua would read back as
// the name of a variable and not as a number.
double finite(double v) {
    if (!(v == v)) return 0;
    if (v > DBL_MAX) return DBL_MAX;
    if (v < -DBL_MAX) return -DBL_MAX;
    return v;
}

// Type tests of the loader: a number (or a text that reads as one), a text (or a number), a list.
bool numberTest(lua_State* L) { return lua_isnumber(L, -1) != 0; }
// Lua counts numbers as convertible to text, so a key holding 12 passes and is read as "12".
// Booleans, lists and absent keys fail.
bool textTest(lua_State* L) { return lua_isstring(L, -1) != 0; }
bool listTest(lua_State* L) { return lua_istable(L, -1); }

// The script host's plain reads of the value on top of the stack, with their reports.
double plainNumber() { return g_scriptManager->getNumber(0, 1); }
std::string plainText() { return g_scriptManager->getString(0, 1); }

// Text that reads as a number is converted, so "5" gives 5. Other types would give 0 without a
// report, hence the numberTest before each call.
double numberOnTop(lua_State* L) { return lua_tonumber(L, -1); }
// lua_tolstring turns a number into text in place, but only in the stack slot; the table keeps its
// number. The length is passed on so that text with embedded zero bytes is not cut short.
std::string textOnTop(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    return text ? std::string(text, length) : std::string();
}

// Pushes field `key` of the table on top of the stack (raw: a file's metatable cannot run).
void pushField(lua_State* L, const std::string& key) {
    lua_pushlstring(L, key.data(), key.size());
    // The key just pushed is replaced by its value, or by nil when the field is absent. Either way
    // one value is left for the caller to pop.
    lua_rawget(L, -2);
}

// Text values written to the file go through this call; the "--" comment lines do not, since they
// are script text already.
std::string quote(const std::string& text) { return simScriptManager::quoteText(text); }

// The replacement values matter only under the rule `replaced`. The index is used by the model and
// startPosition kinds, which find their data through it and leave the field pointer null.
entry make(zarnOptionKeys::kind type, const std::string& key, void* field, zarnOptionKeys::rule load,
           double replacementNumber = 0, const std::string& replacementText = std::string(), int index = 0) {
    return entry{type, key, field, load, replacementNumber, replacementText, index};
}

// Reads a scalar key whose value is on top of the stack.
void readScalar(const entry& e, lua_State* L, unusableKeys& unusable) {
    using K = zarnOptionKeys;
    bool isText = e.type == K::text;
    // The value must match the entry's kind: text for text entries, a number for the rest. The
    // next two lines alter this test for two of the rules.
    bool passes = isText ? textTest(L) : numberTest(L);
    // This rule asks for text even when the field is a flag. A number still passes, as Lua treats
    // it as convertible to text; an absent key fails and leaves the field alone.
    if (e.load == K::textThenRead) passes = textTest(L);
    if (e.load == K::error) passes = true;  // no test: the plain read reports and gives 0 or ""
    if (!passes) {
        // A value of the wrong type, or an absent key, leaves the field as it was unless the rule
        // is `replaced`. For example, a missing default_streamerWidth1 is set to 1, while a
        // missing default_cameraMode keeps its earlier value.
        if (e.load != K::replaced) return;
        switch (e.type) {
            case K::flag: *static_cast<bool*>(e.field) = e.replacementNumber != 0; break;
            case K::integer: *static_cast<int*>(e.field) = toInt(e.replacementNumber); break;
            case K::real: *static_cast<float*>(e.field) = toFloat(e.replacementNumber); break;
            case K::dbl: *static_cast<double*>(e.field) = e.replacementNumber; break;
            case K::text: *static_cast<std::string*>(e.field) = e.replacementText; break;
            default: break;
        }
        return;
    }
    // These two rules go through the script host so that its own reports appear; the others have
    // passed a test and can be read directly.
    bool plain = e.load == K::error || e.load == K::textThenRead;
    if (isText) {
        *static_cast<std::string*>(e.field) = plain ? plainText() : textOnTop(L);
        return;
    }
    double v = plain ? plainNumber() : numberOnTop(L);
    // This comes after the type test, so a NaN or infinity keeps the old value even under
    // `replaced`: the replacement covers a wrong type, not an unusable number.
    if (!simOptionsReader::usable(v)) {
        unusable.push_back(e.key);
        return;
    }
    switch (e.type) {
        // Any number but zero turns a flag on, so 0.5 counts as true. Converting to int first
        // would lose that.
        case K::flag: *static_cast<bool*>(e.field) = v != 0; break;
        case K::integer: *static_cast<int*>(e.field) = toInt(v); break;
        case K::real: *static_cast<float*>(e.field) = toFloat(v); break;
        case K::dbl: *static_cast<double*>(e.field) = v; break;
        default: break;
    }
}

// Element i of the list on top of the stack, pushed.
void pushElement(lua_State* L, int i) { lua_rawgeti(L, -1, i); }

// With gaps in the list, Lua may give the length up to a gap instead of the highest index. Callers
// that use it may then stop early, and the later elements keep their values.
int listLength(lua_State* L) { return static_cast<int>(lua_objlen(L, -1)); }

// Elements 1..count of the list on top, each stored only when it is a finite number.
template <typename T, typename Store>
void readNumberElements(lua_State* L, int count, T* out, Store store, const std::string& key,
                        unusableKeys& unusable) {
    // An element that is absent or not a number is passed over without a report, and its slot in
    // `out` keeps what the caller put there. The caller must make sure that `out` has room for
    // `count` values.
    for (int i = 0; i < count; ++i) {
        // Lua lists start at 1 and the C++ array at 0, so out[0] comes from element 1. The
        // reported name uses the Lua number.
        pushElement(L, i + 1);
        if (numberTest(L)) {
            double v = numberOnTop(L);
            if (simOptionsReader::usable(v)) store(out[i], v);
            else unusable.push_back(elementName(key, i + 1));
        }
        // Popped on every pass, whether stored or not, because pushElement looks for the list at
        // the top of the stack.
        lua_pop(L, 1);
    }
}

// No type test is made here, so an absent element also reaches the script host's read. The pop
// puts the list back on top for the next element.
double plainElementNumber(lua_State* L, int i) {
    pushElement(L, i);
    double v = plainNumber();
    lua_pop(L, 1);
    return v;
}

// Element i read without a test into a float, kept when it is NaN or infinite.
void plainElementInto(lua_State* L, int i, float& field, const std::string& key, unusableKeys& unusable) {
    // Unlike readNumberElements, this stores whatever finite number the plain read gives, even for
    // an absent or mistyped element. Only NaN and infinity leave the field unchanged.
    double v = plainElementNumber(L, i);
    if (simOptionsReader::usable(v)) field = toFloat(v);
    else unusable.push_back(elementName(key, i));
}

std::string plainElementText(lua_State* L, int i) {
    pushElement(L, i);
    // The text is copied into a string of its own before the pop, since Lua may free a string once
    // nothing refers to it.
    std::string v = plainText();
    lua_pop(L, 1);
    return v;
}

// Takes three neighbouring elements: model, variant and scheme. Recent models start at element 1;
// favourites start at 3, after their text and folder flag, and so use 3, 4 and 5.
zarnModelSelection readSelection(lua_State* L, int first) {
    zarnModelSelection s;
    s.modelName = plainElementText(L, first);
    s.variantName = plainElementText(L, first + 1);
    s.schemeName = plainElementText(L, first + 2);
    return s;
}

// Favourites, recent models and recent flying sites: numbered from 1, the first absent or
// mistyped key ends each list. A bound keeps a hostile file from making millions of entries.
constexpr int listBound = 10000;

// Entries are appended and the vectors are not cleared first, so loading into options that already
// hold lists would add to them.
void readLists(zarnOptions& o, lua_State* L, unusableKeys& unusable) {
    // The numbering must have no gaps: with favouriteModel1, 2 and 4 in the file, the loop stops
    // at 3 and the fourth is not read.
    for (int n = 1; n <= listBound; ++n) {
        const std::string key = utils::format("favouriteModel%d", n);
        pushField(L, key);
        if (!listTest(L)) {
            // The value that ended the list was pushed too, so it has to come off before the
            // break; the next loop expects the options table on top.
            lua_pop(L, 1);
            break;
        }
        zarnFavouriteModel f;
        f.text = plainElementText(L, 1);
        const double folder = plainElementNumber(L, 2);
        // An unusable number leaves the folder flag at its initial value and is reported as, say,
        // "favouriteModel2[2]". The favourite itself is still added.
        if (simOptionsReader::usable(folder)) f.folder = folder != 0;
        else unusable.push_back(elementName(key, 2));
        f.selection = readSelection(L, 3);
        // The number is drawn afresh at each load; writeEntry does not save it, so it cannot be
        // relied on from one run to the next.
        f.randomNumber = static_cast<int>(platformRandom::next());
        o.favourites.push_back(f);
        lua_pop(L, 1);
    }
    for (int n = 1; n <= listBound; ++n) {
        pushField(L, utils::format("recentModel%d", n));
        if (!listTest(L)) {
            lua_pop(L, 1);
            break;
        }
        o.recentModels.push_back(readSelection(L, 1));
        lua_pop(L, 1);
    }
    for (int n = 1; n <= listBound; ++n) {
        pushField(L, utils::format("recentFlyingSite%d", n));
        // These entries are single texts, not lists, so a bare number would be accepted as a site
        // name as well.
        if (!textTest(L)) {
            lua_pop(L, 1);
            break;
        }
        o.recentFlyingSites.push_back(textOnTop(L));
        lua_pop(L, 1);
    }
}

// Expects the options table on top of the stack and leaves it there. Kinds with a key push their
// value once, handle it in the second switch and pop it at the end; a new kind must not return
// from inside that switch.
void readEntry(zarnOptions& o, const entry& e, lua_State* L, unusableKeys& unusable) {
    using K = zarnOptionKeys;
    switch (e.type) {
        // These kinds exist for the layout of the written file and have nothing to read.
        case K::blank:
        case K::comment:
            return;
        // The lists entry has an empty key and builds its own numbered ones, so it leaves before
        // the common pushField.
        case K::lists:
            readLists(o, L, unusable);
            return;
        default:
            break;
    }
    pushField(L, e.key);
    switch (e.type) {
        case K::flag:
        case K::integer:
        case K::real:
        case K::dbl:
        case K::text:
            readScalar(e, L, unusable);
            break;
        case K::developer:
            // The flag can be turned on here but not off, and only by exactly 1: values such as 2
            // or 0 change nothing.
            if (numberTest(L) && numberOnTop(L) == 1) o.developerVersion = true;
            break;
        case K::pair:
            // A value that is not a list leaves the pair untouched, but inside a list both
            // elements are read without a type test.
            if (listTest(L)) {
                auto* p = static_cast<zarnOptionPair*>(e.field);
                plainElementInto(L, 1, p->x, e.key, unusable);
                plainElementInto(L, 2, p->y, e.key, unusable);
            }
            break;
        case K::vector3:
            if (listTest(L))
                readNumberElements(L, 3, static_cast<float*>(e.field), [](float& f, double v) { f = toFloat(v); },
                                   e.key, unusable);
            break;
        case K::helperFlags:
            if (listTest(L)) {
                // Limits the read to the four flags of the field. A list of six has its last two
                // ignored; a list of two leaves the third and fourth flags as they were.
                int n = listLength(L) < 4 ? listLength(L) : 4;
                readNumberElements(L, n, static_cast<bool*>(e.field), [](bool& f, double v) { f = v != 0; }, e.key,
                                   unusable);
            }
            break;
        case K::showDataFlags:
            // Fifty elements are tried whatever the list's length. Those beyond its end are nil,
            // fail the number test and keep their flags, so a shorter list is accepted.
            if (listTest(L))
                readNumberElements(L, 50, static_cast<bool*>(e.field), [](bool& f, double v) { f = v != 0; }, e.key,
                                   unusable);
            break;
        case K::model:
            if (listTest(L)) {
                o.default_model[e.index] = readSelection(L, 1);
                // The category is not stored in the file. It is worked out from the name just
                // read, so it must follow the selection to stay in step with it.
                o.modelCategory[e.index] = zarnApplication::getModelCategory(o.default_model[e.index].modelName);
            }
            break;
        case K::startPosition:
            if (listTest(L)) {
                // Element order is x, y, z, the two angles, then the name. It must match the order
                // in which writeEntry prints them.
                zarnStartPosition& s = o.default_modelStart[e.index];
                plainElementInto(L, 1, s.x, e.key, unusable);
                plainElementInto(L, 2, s.y, e.key, unusable);
                plainElementInto(L, 3, s.z, e.key, unusable);
                plainElementInto(L, 4, s.angle1, e.key, unusable);
                plainElementInto(L, 5, s.angle2, e.key, unusable);
                s.name = plainElementText(L, 6);
                // The kind is not in the file either; a start position read from a list gets 5,
                // whatever it held before.
                s.kind = 5;
            }
            break;
        case K::hotkeys:
            if (listTest(L)) {
                // The smaller of the two counts, so surplus entries in the file cannot run past
                // the hotkey array and missing ones keep their current keys.
                int n = listLength(L) < zarnHotkey::count ? listLength(L) : zarnHotkey::count;
                for (int i = 0; i < n; ++i) {
                    pushElement(L, i + 1);
                    if (listTest(L)) {
                        zarnHotkey& h = o.hotkeys[i];
                        // Starts from the current hotkey, so elements that are missing or unusable
                        // keep their part. An entry { 65 } changes the key code and leaves ctrl
                        // and shift as they are.
                        double parts[3] = {static_cast<double>(h.keyCode), h.ctrl ? 1.0 : 0.0, h.shift ? 1.0 : 0.0};
                        readNumberElements(L, 3, parts, [](double& f, double v) { f = v; },
                                           elementName(e.key, i + 1), unusable);
                        // The three parts are passed together once all are known, after the key
                        // code has been clamped to the int range.
                        h.set(toInt(parts[0]), parts[1] != 0, parts[2] != 0);
                    }
                    lua_pop(L, 1);
                }
            }
            break;
        case K::colours:
            if (listTest(L)) {
                // As with the hotkeys, at most 40 colours are read and those past the end of a
                // shorter list stay as they are.
                int n = listLength(L) < 40 ? listLength(L) : 40;
                for (int i = 0; i < n; ++i) {
                    pushElement(L, i + 1);
                    if (listTest(L)) {
                        simColour& c = o.savedColours[i];
                        // Seeded with the current colour, as the hotkey parts are. The order
                        // alpha, red, green, blue is that of the file.
                        int parts[4] = {c.alpha, c.red, c.green, c.blue};
                        readNumberElements(L, 4, parts, [](int& f, double v) { f = toInt(v); },
                                           elementName(e.key, i + 1), unusable);
                        c.alpha = parts[0];
                        c.red = parts[1];
                        c.green = parts[2];
                        c.blue = parts[3];
                    }
                    lua_pop(L, 1);
                }
            }
            break;
        default:
            break;
    }
    // Removes the value pushed before the switch, whether or not it was used.
    lua_pop(L, 1);
}

// Six decimals are kept: 0.25 is written as 0.250000, while 0.0000001 becomes 0.000000 and reads
// back as zero.
std::string fixed(double v) { return utils::format("%f", finite(v)); }

// Appends one entry as Lua source. What each case prints must suit the matching case of readEntry,
// in element order as well as in type.
void writeEntry(zarnOptions& o, const entry& e, std::string& out) {
    using K = zarnOptionKeys;
    std::string head = "options." + e.key + " = ";
    switch (e.type) {
        case K::blank: out += "\n"; break;
        // The key itself is the line of text here, copied as it stands, so it has to start with
        // "--" to be a Lua comment.
        case K::comment: out += e.key + "\n"; break;
        case K::flag: out += head + utils::format("%d", *static_cast<bool*>(e.field) ? 1 : 0) + "\n"; break;
        case K::integer: out += head + utils::format("%d", *static_cast<int*>(e.field)) + "\n"; break;
        case K::real: out += head + fixed(*static_cast<float*>(e.field)) + "\n"; break;
        case K::dbl:
            // The manual zoom is kept at 32-bit precision in the file.
            if (e.key == "default_cameraManualZoom")
                out += head + fixed(static_cast<float>(*static_cast<double*>(e.field))) + "\n";
            else
                out += head + fixed(*static_cast<double*>(e.field)) + "\n";
            break;
        case K::text: out += head + quote(*static_cast<std::string*>(e.field)) + "\n"; break;
        case K::developer:
            // When the flag is off, no line is written, which fits the reader: an absent key
            // leaves the flag alone.
            if (o.developerVersion) out += "options.developerVersion = 1\n";
            break;
        case K::pair: {
            auto* p = static_cast<zarnOptionPair*>(e.field);
            // Pairs are held as floats but saved as whole numbers, cut toward zero: 120.7 is
            // written as 120, so a fraction does not survive a save and a load.
            out += head + utils::format("{ %d,%d }", toInt(p->x), toInt(p->y)) + "\n";
            break;
        }
        case K::vector3: {
            auto* v = static_cast<float*>(e.field);
            out += head + "{ " + fixed(v[0]) + "," + fixed(v[1]) + "," + fixed(v[2]) + " }\n";
            break;
        }
        case K::helperFlags: {
            out += head + "{ ";
            // Every flag is followed by a comma, the last one too; Lua allows a trailing comma in
            // a table, so no special case is needed.
            for (int i = 0; i < 4; ++i) out += utils::format("%d, ", static_cast<bool*>(e.field)[i] ? 1 : 0);
            out += " }\n";
            break;
        }
        case K::showDataFlags: {
            out += head + "{";
            for (int i = 0; i < 50; ++i) out += utils::format("%d, ", static_cast<bool*>(e.field)[i] ? 1 : 0);
            out += "}\n";
            break;
        }
        case K::model: {
            const zarnModelSelection& s = o.default_model[e.index];
            out += head + "{ " + quote(s.modelName) + "," + quote(s.variantName) + "," + quote(s.schemeName) + " }\n";
            break;
        }
        case K::startPosition: {
            const zarnStartPosition& s = o.default_modelStart[e.index];
            out += head + "{ " + fixed(s.x) + "," + fixed(s.y) + "," + fixed(s.z) + ", " + fixed(s.angle1) + "," +
                   fixed(s.angle2) + ", " + quote(s.name) + " }\n";
            break;
        }
        case K::lists: {
            // The counter starts again at 1 for each list and rises without gaps, because
            // readLists ends a list at the first missing number.
            int n = 1;
            for (const auto& f : o.favourites)
                out += utils::format("options.favouriteModel%d = { ", n++) + quote(f.text) + ", " +
                       utils::format("%d", f.folder ? 1 : 0) + ", " + quote(f.selection.modelName) + ", " +
                       quote(f.selection.variantName) + ", " + quote(f.selection.schemeName) + " }\n";
            n = 1;
            for (const auto& s : o.recentModels)
                out += utils::format("options.recentModel%d = { ", n++) + quote(s.modelName) + ", " +
                       quote(s.variantName) + ", " + quote(s.schemeName) + " }\n";
            n = 1;
            for (const auto& s : o.recentFlyingSites)
                out += utils::format("options.recentFlyingSite%d = ", n++) + quote(s) + "\n";
            break;
        }
        case K::hotkeys:
            // Each line inside the braces is one hotkey as key code, ctrl, shift. Its place in the
            // list is its only identification, so the order of the array must be kept.
            out += "options.hotkeys = {\n\n";
            for (const auto& h : o.hotkeys)
                out += utils::format("   { %d,%d,%d },\n", h.keyCode, h.ctrl ? 1 : 0, h.shift ? 1 : 0);
            out += "\n}\n\n";
            break;
        case K::colours:
            out += "options.savedColours = {\n\n";
            for (const auto& c : o.savedColours)
                out += utils::format("   { %d,%d,%d,%d },\n", c.alpha, c.red, c.green, c.blue);
            out += "\n}\n\n";
            break;
    }
}

}  // namespace

// The order of the entries is the order of lines in the saved file. They hold raw pointers into
// `o`, so the result must not outlive it; readKeys and writeKeys each build a fresh table. A key's
// kind must match the type of its field, since the pointer is cast by kind alone.
std::vector<zarnOptionKeys::entry> zarnOptionKeys::table(zarnOptions& o) {
    std::vector<entry> t;
    auto blankLine = [&t] { t.push_back(make(blank, "", nullptr, kept)); };
    auto line = [&t](const std::string& text) { t.push_back(make(comment, text, nullptr, kept)); };
    // Leaves the index at 0, so entries that need one are built with make directly.
    auto add = [&t](kind k, const std::string& key, void* field, rule r, double n = 0, const std::string& s = "") {
        t.push_back(make(k, key, field, r, n, s));
    };

    line("--###########################");
    line("--zarn Options");
    blankLine();
    // Under the rule `error` an absent key does not quietly keep the default: the script host
    // reads it anyway and reports the problem.
    add(flag, "initialSetup", &o.initialSetup, error);
    add(developer, "developerVersion", &o.developerVersion, kept);
    add(text, "language", &o.language, error);
    add(text, "default_lastTuitionVideoPlayed", &o.default_lastTuitionVideoPlayed, kept);
    blankLine();
    add(text, "lastUpdateCheckDate", &o.lastUpdateCheckDate, kept);
    add(text, "updates_serverAddress", &o.updates_serverAddress, kept);
    blankLine();
    // The field is an array, which already decays to a pointer to its first element, so no address
    // operator is used. The reader and writer count on its four elements.
    add(helperFlags, "default_showHelperDialogs", o.default_showHelperDialogs, kept);
    blankLine();
    add(flag, "default_editControlProfile_detailedMode", &o.default_editControlProfile_detailedMode, kept);
    blankLine();
    add(text, "default_graphicsQuality_scheme", &o.default_graphicsQuality_scheme, kept);
    blankLine();
    add(integer, "default_crashBehaviour", &o.default_crashBehaviour, kept);
    blankLine();
    add(flag, "default_useTextureCompression", &o.default_useTextureCompression, error);
    add(flag, "default_loadSceneryTextures", &o.default_loadSceneryTextures, error);
    add(flag, "default_useAttributeBounds", &o.default_useAttributeBounds, error);
    add(flag, "default_windSound", &o.default_windSound, error);
    blankLine();
    add(text, "default_units_scheme", &o.default_units_scheme, error);
    add(text, "default_units_distance", &o.default_units_distance, error);
    add(text, "default_units_velocity", &o.default_units_velocity, error);
    add(text, "default_units_area", &o.default_units_area, error);
    add(text, "default_units_weight", &o.default_units_weight, error);
    add(text, "default_units_power", &o.default_units_power, error);
    add(text, "default_units_angle", &o.default_units_angle, error);
    blankLine();
    add(integer, "default_cameraMode", &o.default_cameraMode, kept);
    add(dbl, "default_cameraSpeed", &o.default_cameraSpeed, kept);
    add(flag, "default_autozoom", &o.default_autozoom, kept);
    add(dbl, "default_cameraManualZoom", &o.default_cameraManualZoom, kept);
    blankLine();
    add(text, "default_flyingSite", &o.default_flyingSite, kept);
    add(text, "default_flyingSiteQuality", &o.default_flyingSiteQuality, kept);
    blankLine();

    add(pair, "default_flightRecorder_position", &o.default_flightRecorder_position, kept);
    add(integer, "default_flightRecorder_dockPosition", &o.default_flightRecorder_dockPosition, kept);
    blankLine();
    add(flag, "default_showSimulationSpeed", &o.default_showSimulationSpeed, kept);
    add(pair, "default_simulationSpeed_position", &o.default_simulationSpeed_position, kept);
    add(pair, "default_simulationSpeed_size", &o.default_simulationSpeed_size, kept);
    add(integer, "default_simulationSpeed_dockPosition", &o.default_simulationSpeed_dockPosition, kept);
    blankLine();
    add(flag, "default_showController", &o.default_showController, kept);
    add(pair, "default_transmitterDisplay_position", &o.default_transmitterDisplay_position, kept);
    add(pair, "default_transmitterDisplay_size", &o.default_transmitterDisplay_size, kept);
    add(integer, "default_transmitterDisplay_dockPosition", &o.default_transmitterDisplay_dockPosition, kept);
    add(integer, "default_transmitterDisplay_mode", &o.default_transmitterDisplay_mode, kept);
    blankLine();
    add(flag, "default_showBinoculars", &o.default_showBinoculars, kept);
    add(pair, "default_binoculars_position", &o.default_binoculars_position, kept);
    add(pair, "default_binoculars_size", &o.default_binoculars_size, kept);
    add(integer, "default_binoculars_dockPosition", &o.default_binoculars_dockPosition, kept);
    blankLine();
    add(flag, "default_showVariometer", &o.default_showVariometer, kept);
    add(pair, "default_variometer_position", &o.default_variometer_position, kept);
    add(pair, "default_variometer_size", &o.default_variometer_size, kept);
    add(integer, "default_variometer_dockPosition", &o.default_variometer_dockPosition, kept);
    add(flag, "default_variometer_muted", &o.default_variometer_muted, kept);
    add(real, "default_variometer_volume", &o.default_variometer_volume, kept);
    blankLine();
    add(flag, "default_showWindCompass", &o.default_showWindCompass, kept);
    add(pair, "default_windCompass_position", &o.default_windCompass_position, kept);
    add(pair, "default_windCompass_size", &o.default_windCompass_size, kept);
    add(integer, "default_windCompass_dockPosition", &o.default_windCompass_dockPosition, kept);
    blankLine();
    add(flag, "default_showFlightInfo", &o.default_showFlightInfo, kept);
    add(pair, "default_flightInfo_position", &o.default_flightInfo_position, kept);
    add(pair, "default_flightInfo_size", &o.default_flightInfo_size, kept);
    add(integer, "default_flightInfo_dockPosition", &o.default_flightInfo_dockPosition, kept);
    add(showDataFlags, "default_flightInfo_showData", o.default_flightInfo_showData, kept);
    blankLine();
    add(flag, "default_showMessageBar", &o.default_showMessageBar, kept);
    add(pair, "default_messageBar_position", &o.default_messageBar_position, kept);
    add(pair, "default_messageBar_size", &o.default_messageBar_size, kept);
    add(integer, "default_messageBar_dockPosition", &o.default_messageBar_dockPosition, kept);
    blankLine();
    add(pair, "default_sessionInfo_position", &o.default_sessionInfo_position, kept);
    add(integer, "default_sessionInfo_dockPosition", &o.default_sessionInfo_dockPosition, kept);
    blankLine();

    // Keys count from 1 and indices from 0: default_model_1 and default_modelStart_1 fill element
    // 0, and default_model_8 fills element 7.
    for (int p = 0; p < 8; ++p) {
        t.push_back(make(model, utils::format("default_model_%d", p + 1), nullptr, kept, 0, "", p));
        t.push_back(make(startPosition, utils::format("default_modelStart_%d", p + 1), nullptr, kept, 0, "", p));
        blankLine();
    }
    blankLine();

    // With `replaced`, a file without these keys sets width and length to 1 and the texture to
    // "None", whatever the fields held before.
    for (int i = 0; i < 3; ++i)
        add(integer, utils::format("default_streamerWidth%d", i + 1), &o.default_streamerWidth[i], replaced, 1);
    for (int i = 0; i < 3; ++i)
        add(integer, utils::format("default_streamerLength%d", i + 1), &o.default_streamerLength[i], replaced, 1);
    for (int i = 0; i < 3; ++i)
        add(text, utils::format("default_streamerTexture%d", i + 1), &o.default_streamerTexture[i], replaced, 0,
            "None");
    add(flag, "default_showWindsock", &o.default_showWindsock, kept);
    add(flag, "default_showSkyOrientation", &o.default_showSkyOrientation, kept);
    add(flag, "default_showThermals", &o.default_showThermals, error);
    add(flag, "default_splitScreenOrientation", &o.default_splitScreenOrientation, error);
    blankLine();
    // The replacement is 1, so a player whose key is missing from the file is enabled.
    for (int i = 0; i < 4; ++i)
        add(flag, utils::format("default_playerEnabled%d", i + 1), &o.default_playerEnabled[i], replaced, 1);
    blankLine();
    for (int i = 0; i < 4; ++i)
        add(text, utils::format("default_mappingProfile_Player%d", i + 1), &o.default_mappingProfile_Player[i],
            error);
    blankLine();

    line("--Weather settings:");
    blankLine();
    add(text, "weather_currentSetup", &o.weather_currentSetup, kept);
    // These two flags use the text test before the plain read, so a missing key is passed over
    // without a report, unlike the flags under `error`.
    add(flag, "weather_useUserConditions", &o.weather_useUserConditions, textThenRead);
    add(flag, "weather_useFlyingSiteConditions", &o.weather_useFlyingSiteConditions, textThenRead);
    add(real, "weather_windspeed_base", &o.weather_windspeed_base, kept);
    add(real, "weather_windspeed_gust", &o.weather_windspeed_gust, kept);
    add(real, "weather_base_randomness", &o.weather_base_randomness, kept);
    add(real, "weather_gust_randomness", &o.weather_gust_randomness, kept);
    add(vector3, "weather_winddirection_base", o.weather_winddirection_base, kept);
    add(vector3, "weather_winddirection_gust", o.weather_winddirection_gust, kept);
    add(real, "weather_gust_frequency", &o.weather_gust_frequency, kept);
    add(real, "weather_turbulence", &o.weather_turbulence, kept);
    add(real, "weather_thermal_strength", &o.weather_thermal_strength, kept);
    add(real, "weather_thermal_duration", &o.weather_thermal_duration, kept);
    blankLine();

    add(integer, "default_training_landing_startHeight", &o.default_training_landing_startHeight, kept);
    add(integer, "default_training_landing_startDistance", &o.default_training_landing_startDistance, kept);
    add(integer, "default_training_torque_startOrient", &o.default_training_torque_startOrient, kept);
    add(integer, "default_training_torque_setup", &o.default_training_torque_setup, kept);
    add(integer, "default_training_hover_startOrient", &o.default_training_hover_startOrient, kept);
    add(integer, "default_training_hover_setup", &o.default_training_hover_setup, kept);
    add(integer, "default_training_hover_inverted", &o.default_training_hover_inverted, kept);
    add(integer, "default_training_auto_startOrient", &o.default_training_auto_startOrient, kept);
    add(integer, "default_training_auto_startHeight", &o.default_training_auto_startHeight, kept);
    blankLine();
    add(integer, "streamerCutting_roundTime", &o.streamerCutting_roundTime, kept);
    add(integer, "streamerCutting_streamerLength", &o.streamerCutting_streamerLength, kept);
    add(integer, "balloonBursting_roundTime", &o.balloonBursting_roundTime, kept);
    add(integer, "balloonBursting_difficulty", &o.balloonBursting_difficulty, kept);
    add(integer, "thermalGliding_initialHeight", &o.thermalGliding_initialHeight, kept);
    add(integer, "preciseAutorotation_orientation", &o.preciseAutorotation_orientation, kept);
    add(integer, "preciseAutorotation_height", &o.preciseAutorotation_height, kept);
    add(integer, "bombDrop_roundTime", &o.bombDrop_roundTime, kept);
    add(integer, "bombDrop_difficulty", &o.bombDrop_difficulty, kept);
    blankLine();

    // A single entry stands for three lists of varying length. Its place here decides where their
    // lines appear in the file.
    add(lists, "", nullptr, kept);
    blankLine();
    add(flag, "default_showMultiplayerNames", &o.default_showMultiplayerNames, replaced, 1);
    blankLine();
    add(text, "multiplayer_pilotName", &o.multiplayer_pilotName, replaced, 0, "New Pilot");
    add(text, "multiplayer_location", &o.multiplayer_location, replaced, 0, "Europe");
    add(text, "multiplayer_sessionName", &o.multiplayer_sessionName, replaced, 0, "CorvaneSim Session");
    add(text, "multiplayer_password", &o.multiplayer_password, replaced, 0, "");
    add(text, "multiplayer_masterServerIp", &o.multiplayer_masterServerIp, replaced, 0,
        zarnOptions::builtInMasterServer);
    add(text, "multiplayer_lastPrivateSession", &o.multiplayer_lastPrivateSession, replaced, 0,
        "<Enter address here>");
    add(flag, "multiplayer_autoSelectPort", &o.multiplayer_autoSelectPort, replaced, 1);
    add(flag, "multiplayer_advertiseServer", &o.multiplayer_advertiseServer, replaced, 1);
    add(flag, "multiplayer_allowVoiceChat", &o.multiplayer_allowVoiceChat, replaced, 1);
    add(integer, "multiplayer_maxPilots", &o.multiplayer_maxPilots, replaced, 8);
    blankLine();
    add(hotkeys, "hotkeys", nullptr, kept);
    add(colours, "savedColours", nullptr, kept);
    return t;
}

// The options table must be on top of the stack at the call, and it is still there on return.
void zarnOptionKeys::readKeys(zarnOptions& options, lua_State* L) {
    int top = lua_gettop(L);
    unusableKeys unusable;
    for (const entry& e : table(options)) {
        readEntry(options, e, L, unusable);
        // Puts the stack back after each entry, so a value left behind by one cannot be mistaken
        // for the options table by the next.
        lua_settop(L, top);
    }
    // One report after the loop covers the unusable values of the whole file, and loading carries
    // on past them.
    simOptionsReader::reportUnread(unusable, "zarnOptions::load");
    // The language in use is the one chosen at the previous run.
    options.activeLanguage = options.language;
}

// Appends to `out` without clearing it. The lines assign to fields of `options` and none of them
// creates that table, so it must exist before they run.
void zarnOptionKeys::writeKeys(zarnOptions& options, std::string& out) {
    for (const entry& e : table(options)) writeEntry(options, e, out);
}

// ---------------------------------------------------------------------------------------------
// Running the file

bool zarnOptionKeys::runOptionsFile(const std::string& path) {
    // False here means that nothing was run and the global `options` was not touched; the same
    // holds for the other failures below.
    if (!g_scriptManager) return false;
    std::string bytes;
    if (!platformFiles::readFile(path, bytes)) {
        simLog("ERROR: simScriptManager::run: Script not opened: " + path + "\n");
        return false;
    }
    lua_State* L = g_scriptManager->getState();
    // The stack height is remembered so that both the failure path and the normal end can drop
    // whatever was pushed, however much that is.
    int top = lua_gettop(L);
    // The file's own table of globals: it holds nothing of the program's, so the file can only
    // build values. Like every script, it is loaded as text only.
    lua_newtable(L);
    // Limits on instructions and memory make a file that loops forever or keeps growing end in an
    // error instead of hanging the program.
    simScriptManager::runLimits limits;
    limits.instructions = instructionBudget;
    limits.memory = memoryBudget;
    std::string message;
    if (!g_scriptManager->runInTable(bytes, "options.sim", limits, message)) {
        // Drops the new table and anything the failed run left above it before reporting.
        lua_settop(L, top);
        simLog("ERROR: options.sim: " + message + "\n");
        reportSeriousError("simScriptManager::executeFile - error running script: options.sim");
        return false;
    }
    // On success the file's table of globals is expected on top. Its absolute index is taken
    // because the pushes below would shift a relative one.
    const int environment = lua_gettop(L);
    lua_pushstring(L, "options");
    lua_rawget(L, environment);
    lua_pushstring(L, "options");
    // lua_rawset wants the key beneath the value, but the value was fetched first, so the second
    // "options" string is slid under it.
    lua_insert(L, -2);
    // Publishes the table as the program's own global `options`, replacing an earlier one. If the
    // file set no `options`, the value is nil and the global is removed, yet the function still
    // returns true.
    lua_rawset(L, LUA_GLOBALSINDEX);
    // The file's other globals go with its table; the options table stays alive because the
    // program's globals now refer to it.
    lua_settop(L, top);
    return true;
}
