/*
 * Drives the script manager through a scriptFixture: script files in a temporary folder, strings
 * run directly, global functions called from C++ and tables built on the Lua stack. Native
 * functions registered with Lua leave what they read in the shared lastRead, or push a result that
 * a script stores in a global, and the test inspects that after f.run returns. Failures are
 * observed in three places: the return value, the message boxes listed by seriousErrors and the
 * diagnostic log. Many tests end with a check that the Lua stack is empty, because a value left
 * behind would pile up with each call.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include "tests/engine/core/coreTestHelpers.h"

namespace {

// Records what a native function read, for the argument-position tests.
struct argumentRecord {
    // Held as std::string copies, so the text outlives the native call whose arguments it came
    // from.
    std::string texts[3];
    double numbers[3] = {};
};
// Written while a script runs and compared after it returns. Nothing clears it between runs, and
// readTwoNumbers leaves numbers[2] as it was, so a test may rely only on the slots its own
// function fills.
argumentRecord lastRead;

int readThreeStrings(lua_State*) {
    // The pair (k, 3) means argument k of 3 expected ones, counted back from the stack top: k = 0
    // is the third value from the top and k = 2 the top itself. The count given must match the
    // number the function expects, or every read shifts.
    for (int k = 0; k < 3; ++k) lastRead.texts[k] = g_scriptManager->getString(k, 3);
    return 0;
}

int readTwoNumbers(lua_State*) {
    for (int k = 0; k < 2; ++k) lastRead.numbers[k] = g_scriptManager->getNumber(k, 2);
    return 0;
}

int readVector(lua_State*) {
    float x, y, z;
    g_scriptManager->getVector(0, 3, x, y, z);
    lastRead.numbers[0] = x;
    lastRead.numbers[1] = y;
    lastRead.numbers[2] = z;
    return 0;
}

int sizeOfArgument(lua_State*) {
    // The size goes back to the script as a number on the stack top; the returned 1 tells Lua to
    // take one result from there.
    g_scriptManager->pushNumber(g_scriptManager->tableSize(0, 1));
    return 1;
}

}  // namespace

TEST(ScriptManager, ScrambledFormRoundTripsAndMarksOnlyWithFullMarker) {
    struct scrambleCase { std::string file; std::string plain; };
    // The explicit length is required because the first byte is zero: built from a plain C string,
    // the marker would come out empty.
    const std::string marker("\x00\x01\x02\x04\x08\x10\x20\x40", 8);
    // After the marker, two file bytes add up modulo 256 to one plain byte: 0xff + 0x62 = 0x161,
    // which keeps 0x61, the letter 'a'. The seven-byte case is one byte short of the marker, so it
    // counts as plain text and comes back whole.
    const scrambleCase cases[] = {
        {marker, ""},                                            // exactly the marker: empty chunk
        {marker + std::string("\x30\x31", 2), "a"},                // 0x30 + 0x31 = 0x61
        {marker + std::string("\xff\x62\x07", 3), "a"},            // odd trailing byte has no partner
        {std::string("\x00\x01\x02\x04\x08\x10\x20", 7), std::string("\x00\x01\x02\x04\x08\x10\x20", 7)},
        {"x = 1", "x = 1"},                                      // plain source unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(simScriptManager::unscramble(c.file), c.plain);
    std::string all;
    // All 256 byte values go through, so zero bytes and those above 127, negative where char is
    // signed, must survive the round trip too.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(simScriptManager::unscramble(simScriptManager::scramble(all)), all);
}

TEST(ScriptManager, ExecutesPlainAndScrambledFilesFoundBelowTheFolder) {
    scriptFixture f;
    testSupport::writeFile(f.folder.file("plain.sim"), "plainRan = 7\n");
    platformFiles::createFolder(f.folder.file("sub"));
    // The call below gives only the bare file name and the top folder, so the search has to
    // descend into sub to find it.
    testSupport::writeFile(f.folder.file("sub/scrambled.sim"), simScriptManager::scramble("scrambledRan = 'yes'\n"));
    EXPECT_TRUE(f.scripts->executeFile(f.folder.path(), "plain.sim", 3));
    EXPECT_TRUE(f.scripts->executeFile(f.folder.path(), "scrambled.sim", 3));
    EXPECT_EQ(f.globalNumber("plainRan"), 7);
    EXPECT_EQ(f.globalString("scrambledRan"), "yes");
    EXPECT_TRUE(f.seriousErrors().empty());
}

TEST(ScriptManager, FailingScriptsReportOnlyTheirName) {
    struct failCase { std::string source; };
    // One source that does not compile, one that raises an error itself and one that fails at run
    // time by indexing nil. All three have to end in the same report.
    const failCase cases[] = {{"x = = 1"}, {"error('boom')"}, {"local t = nil; t.x = 1"}};
    for (const auto& c : cases) {
        scriptFixture f;
        testSupport::writeFile(f.folder.file("bad.sim"), "before = 1\n" + c.source);
        EXPECT_FALSE(f.scripts->executeFile(f.folder.path(), "bad.sim", 3)) << c.source;
        ASSERT_EQ(f.seriousErrors().size(), 1u);
        // The box carries the script name and nothing of the Lua message. The log gets its own
        // marker but not the message either, which is why "boom" must not be found there.
        EXPECT_EQ(f.seriousErrors()[0], "simScriptManager::executeFile - error running script: bad.sim");
        EXPECT_NE(f.log().find("ERROR IN FILE]"), std::string::npos);
        EXPECT_EQ(f.log().find("boom"), std::string::npos);
        // Both the failed chunk and the error value have to be gone from the stack after a
        // failure.
        EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
    }
}

TEST(ScriptManager, MissingScriptIsLogged) {
    scriptFixture f;
    EXPECT_FALSE(f.scripts->executeFile(f.folder.path(), "absent.sim", 3));
    EXPECT_NE(f.log().find("ERROR: simScriptManager::run: Script not found: absent.sim\n"), std::string::npos);
    // A folder that does not exist is treated like a missing file: the call returns false and no
    // message box appears.
    EXPECT_FALSE(f.scripts->executeFile(f.folder.path() + "/nofolder", "absent.sim", 3));
    EXPECT_TRUE(f.seriousErrors().empty());
}

TEST(ScriptManager, RunOnceRunsEachNameOnceSuccessfully) {
    scriptFixture f;
    // The global counts the runs: it starts as nil, so the first run makes it 1 and a second one
    // would make it 2.
    testSupport::writeFile(f.folder.file("once.sim"), "count = (count or 0) + 1\n");
    EXPECT_TRUE(f.scripts->runOnce(f.folder.path(), "once.sim", 3));
    EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), "once.sim", 3));
    // The new content would set count to 100, so count staying 1 shows that the name decides, not
    // what the file holds.
    testSupport::writeFile(f.folder.file("once.sim"), "count = 100\n");  // changed: still not run
    EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), "once.sim", 3));
    EXPECT_EQ(f.globalNumber("count"), 1);

    // The first run sets tries to 1 and raises, so the name is not yet marked as done. The second
    // run reaches 2 and succeeds, and the third call is turned away. The count carries over
    // because globals survive a failed run.
    testSupport::writeFile(f.folder.file("flaky.sim"), "tries = (tries or 0) + 1\nif tries < 2 then error('x') end\n");
    EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), "flaky.sim", 3));
    EXPECT_TRUE(f.scripts->runOnce(f.folder.path(), "flaky.sim", 3));
    EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), "flaky.sim", 3));
    EXPECT_EQ(f.globalNumber("tries"), 2);
    // The single box belongs to the failed first run; a call refused because the script has
    // already run reports nothing.
    ASSERT_EQ(f.seriousErrors().size(), 1u);
    EXPECT_EQ(f.seriousErrors()[0], "simScriptManager::executeFile - error running script: flaky.sim");
    // Unlike executeFile, runOnce leaves no log entry for a script that is not found.
    EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), "nowhere.sim", 3));
    EXPECT_EQ(f.log().find("nowhere.sim"), std::string::npos);
}

namespace {

// A precompiled chunk that would set the global "compiledRan", made by the interpreter itself.
std::string precompiledChunk(const scriptFixture& f) {
    // The bytes leave the interpreter through a temporary global, which is cleared afterwards. The
    // dumped function itself is not called here, so compiledRan stays unset unless a loader
    // accepts the chunk.
    f.run("compiled = string.dump(function() compiledRan = 1 end)");
    std::string bytes = f.globalString("compiled");
    f.run("compiled = nil");
    return bytes;
}

}  // namespace

TEST(ScriptManager, PrecompiledFilesAreRefusedWithAClearMessage) {
    const struct {
        const char* name;
        bool scrambled;
        bool hashLine;
    } cases[] = {{"plain.sim", false, false}, {"scrambled.sim", true, false}, {"hashed.sim", false, true}};
    for (const auto& c : cases) {
        scriptFixture f;
        std::string chunk = precompiledChunk(f);
        // A binary Lua chunk starts with these four bytes. Checking them first makes sure the test
        // writes a real precompiled chunk and does not pass on something refused for another
        // reason.
        ASSERT_EQ(chunk.compare(0, 4, "\x1bLua"), 0);
        // Lua's own file loader skips a first line that starts with '#', so this line moves the
        // binary signature away from the start of the file without making it ordinary text.
        if (c.hashLine) chunk = "#!/bin/sim\n" + chunk;
        testSupport::writeFile(f.folder.file(c.name), c.scrambled ? simScriptManager::scramble(chunk) : chunk);
        if (!c.hashLine) {
            EXPECT_FALSE(f.scripts->executeFile(f.folder.path(), c.name, 3)) << c.name;
            EXPECT_NE(f.log().find(std::string("ERROR: simScriptManager::run: Precompiled script refused, scripts are "
                                               "loaded as text only: ") + c.name + "\n"),
                      std::string::npos)
                << c.name;
            ASSERT_EQ(f.seriousErrors().size(), 1u) << c.name;
            EXPECT_EQ(f.seriousErrors()[0], std::string("simScriptManager::executeFile - error running script: ") + c.name);
        }
        if (!c.scrambled) EXPECT_FALSE(f.scripts->runOnce(f.folder.path(), c.name, 3)) << c.name;
        // globalNumber answers -99999 for a global that was never set, so this shows that the
        // dumped function did not run.
        EXPECT_EQ(f.globalNumber("compiledRan"), -99999) << c.name;
        EXPECT_EQ(lua_gettop(f.scripts->getState()), 0) << c.name;
    }
}

TEST(ScriptManager, RunStringAndTheScriptLoadersRefusePrecompiledChunks) {
    scriptFixture f;
    std::string chunk = precompiledChunk(f);
    testSupport::writeFile(f.folder.file("compiled.luac"), chunk);
    testSupport::writeFile(f.folder.file("hashed.luac"), "#\n" + chunk);
    testSupport::writeFile(f.folder.file("text.lua"), "#!/bin/sim\nreturn 6 * 7\n");
    // _ALERT receives the error messages of runString; the table keeps them in order, each
    // appended at its current size plus one.
    f.run("alerts = {}\nfunction _ALERT(m) alerts[table.getn(alerts) + 1] = m end");
    EXPECT_NE(f.scripts->runString(chunk), 0);
    // globalString reads globals only, so the table entry is copied into one first.
    f.run("firstAlert = alerts[1]");
    EXPECT_EQ(f.globalString("firstAlert"), "precompiled chunk refused: scripts are loaded as text only");

    lua_State* L = f.scripts->getState();
    // The length is passed because a binary chunk contains zero bytes; lua_pushstring would cut it
    // at the first.
    lua_pushlstring(L, chunk.data(), chunk.size());
    lua_setglobal(L, "chunk");
    lua_pushstring(L, f.folder.path().c_str());
    lua_setglobal(L, "folder");
    // The loaders return nil and a message on failure, so "(f == nil) and m or 'loaded'" keeps
    // either the message or the word 'loaded'. load takes a reader function, and given makes that
    // reader hand over the chunk once and then nil, which marks the end. dofile raises instead of
    // returning nil, so it is wrapped in pcall.
    f.run("local f, m = loadstring(chunk)\n"
          "viaLoadstring = (f == nil) and m or 'loaded'\n"
          "local given = false\n"
          "f, m = load(function() if given then return nil end given = true return chunk end)\n"
          "viaLoad = (f == nil) and m or 'loaded'\n"
          "f, m = loadfile(folder .. '/compiled.luac')\n"
          "viaLoadfile = (f == nil) and m or 'loaded'\n"
          "f, m = loadfile(folder .. '/hashed.luac')\n"
          "viaHashedLoadfile = (f == nil) and m or 'loaded'\n"
          "local ok\n"
          "ok, m = pcall(dofile, folder .. '/compiled.luac')\n"
          "viaDofile = ok and 'loaded' or m\n"
          "textResult = dofile(folder .. '/text.lua')\n"
          "textLoadstring = loadstring('return 5')()\n");
    const std::string refused = "precompiled chunk refused: scripts are loaded as text only";
    EXPECT_EQ(f.globalString("viaLoadstring"), refused);
    EXPECT_EQ(f.globalString("viaLoad"), refused);
    // Loaders that take a file put its path in front of the message; loadstring and load give the
    // bare text.
    EXPECT_EQ(f.globalString("viaLoadfile"), f.folder.file("compiled.luac") + ": " + refused);
    EXPECT_EQ(f.globalString("viaHashedLoadfile"), f.folder.file("hashed.luac") + ": " + refused);
    EXPECT_EQ(f.globalString("viaDofile"), f.folder.file("compiled.luac") + ": " + refused);
    // text.lua begins with a '#' line as well, so refusing binary chunks must not stop such a file
    // from loading as text: 6 * 7 gives 42.
    EXPECT_EQ(f.globalNumber("textResult"), 42);
    EXPECT_EQ(f.globalNumber("textLoadstring"), 5);
    EXPECT_EQ(f.globalNumber("compiledRan"), -99999);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ScriptManager, ArgumentsAreReadBackFromTheTopAndMissingOnesReadAsNoValue) {
    scriptFixture f;
    f.scripts->registerFunction(readThreeStrings, "readThree");
    struct argCase { const char* call; const char* expected[3]; size_t errors; };
    const argCase cases[] = {
        {"readThree('a', 'b', 'c')", {"a", "b", "c"}, 0},
        {"readThree('x', 'a', 'b', 'c')", {"a", "b", "c"}, 0},     // one extra: every argument shifts
        {"readThree(1, 2.5, 'c')", {"1", "2.5", "c"}, 0},          // numbers convert
        {"readThree('a', 'b')", {"", "a", "b"}, 1},                // one missing: reads no value
        {"readThree()", {"", "", ""}, 3},
        {"readThree({}, 'b', nil)", {"", "b", ""}, 2},
    };
    for (const auto& c : cases) {
        // Boxes accumulate over the cases, so only those added by this call are counted. An
        // explicit nil or a table costs one box, just like an argument that was not passed.
        size_t before = f.boxes.shown.size();
        f.run(c.call);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lastRead.texts[k], c.expected[k]) << c.call << " argument " << k;
        EXPECT_EQ(f.boxes.shown.size() - before, c.errors) << c.call;
        for (size_t i = before; i < f.boxes.shown.size(); ++i) EXPECT_EQ(f.boxes.shown[i].text, "getString - invalid value");
    }
}

TEST(ScriptManager, NumbersAndVectorsReadTheirKinds) {
    scriptFixture f;
    f.scripts->registerFunction(readTwoNumbers, "readTwo");
    f.scripts->registerFunction(readVector, "readVector");
    // A string that holds a number converts, while 'abc' and true below read as 0 and raise one
    // box each.
    f.run("readTwo('12.5', 3)");
    EXPECT_EQ(lastRead.numbers[0], 12.5);
    EXPECT_EQ(lastRead.numbers[1], 3);
    EXPECT_TRUE(f.seriousErrors().empty());
    f.run("readTwo('abc', true)");
    EXPECT_EQ(lastRead.numbers[0], 0);
    EXPECT_EQ(lastRead.numbers[1], 0);
    EXPECT_EQ(f.seriousErrors(), (std::vector<std::string>{"getNumber - invalid value", "getNumber - invalid value"}));
    // A vector component that is not a number reads 0 in silence, which is why the box count at
    // the end of the test is still 2.
    f.run("readVector(1, 'x', 3)");
    EXPECT_EQ(lastRead.numbers[0], 1);
    EXPECT_EQ(lastRead.numbers[1], 0);
    EXPECT_EQ(lastRead.numbers[2], 3);
    f.run("readVector(5)");  // two positions before the call's first value: no value
    EXPECT_EQ(lastRead.numbers[0], 0);
    EXPECT_EQ(lastRead.numbers[1], 0);
    EXPECT_EQ(lastRead.numbers[2], 5);
    EXPECT_EQ(f.seriousErrors().size(), 2u);
}

TEST(ScriptManager, TableSizesFollowTheOldRule) {
    scriptFixture f;
    f.scripts->registerFunction(sizeOfArgument, "sizeOf");
    struct sizeCase { const char* table; double size; };
    // A numeric n field that is not negative decides the size, even against the contents: {1, 2, n
    // = 1} gives 1. Otherwise elements count up to the first nil, so {1, 2, nil, 4} gives 2, and n
    // = 'x' or n = -1 is ignored.
    const sizeCase cases[] = {
        {"{}", 0}, {"{1, 2, 3}", 3}, {"{1, 2, nil, 4}", 2}, {"{n = 7}", 7}, {"{1, 2, n = 1}", 1},
        {"{[1] = 'a', [2] = 'b', [4] = 'd'}", 2}, {"{n = 'x', 5}", 1}, {"{7, 8, n = -1}", 2},
    };
    for (const auto& c : cases) {
        f.run(std::string("size = sizeOf(") + c.table + ")");
        EXPECT_EQ(f.globalNumber("size"), c.size) << c.table;
        // The native tableSize and the script's table.getn must agree, or a script and the engine
        // would see different lengths for one table.
        f.run(std::string("size = table.getn(") + c.table + ")");
        EXPECT_EQ(f.globalNumber("size"), c.size) << "table.getn " << c.table;
    }
    // setn stores a size that the contents do not back up; both ways of asking must return the
    // stored 10, not 3.
    f.run("t = {1, 2, 3}; table.setn(t, 10); size = table.getn(t); size2 = sizeOf(t)");
    EXPECT_EQ(f.globalNumber("size"), 10);
    EXPECT_EQ(f.globalNumber("size2"), 10);
    EXPECT_TRUE(f.seriousErrors().empty());
    f.run("size = sizeOf('text')");
    EXPECT_EQ(f.globalNumber("size"), 0);
    EXPECT_EQ(f.seriousErrors(), std::vector<std::string>{"tableSize - nvalid value"});
}

TEST(ScriptManager, OldDialectRuns) {
    scriptFixture f;
    // These are Lua 5.0 habits: the arg table with its n field in a variadic function, math.mod
    // and string.gfind, which later became math.fmod and string.gmatch.
    f.run("function count(...) return arg.n end\n"
          "n = count(1, 2, 3)\n"
          "m = math.mod(7, 3)\n"
          "g = ''\n"
          "for w in string.gfind('one two', '%a+') do g = g .. w end\n"
          "s = table.getn({4, 5})\n");
    EXPECT_EQ(f.globalNumber("n"), 3);
    EXPECT_EQ(f.globalNumber("m"), 1);
    EXPECT_EQ(f.globalString("g"), "onetwo");
    EXPECT_EQ(f.globalNumber("s"), 2);
}

TEST(ScriptManager, OnlyTheAllowedLibrariesAreOpen) {
    scriptFixture f;
    // "and 1 or 0" folds each list of conditions into a number that globalNumber can read. io and
    // os must exist while io.popen and os.execute are nil.
    f.run("present = (string and table and math and io and os and coroutine) and 1 or 0\n"
          "absent = (package == nil and debug == nil and io.popen == nil and require == nil and os.execute == nil) and 1 or 0\n");
    EXPECT_EQ(f.globalNumber("present"), 1);
    EXPECT_EQ(f.globalNumber("absent"), 1);
}

TEST(ScriptManager, RunStringSendsErrorsToAlertOnly) {
    scriptFixture f;
    f.run("alerts = {}\nfunction _ALERT(m) alerts[table.getn(alerts) + 1] = m end");
    EXPECT_NE(f.scripts->runString("error('first')"), 0);
    EXPECT_NE(f.scripts->runString("x = = 2"), 0);
    // Three results come back and nobody takes them; the stack check at the end shows that
    // runString drops them.
    EXPECT_EQ(f.scripts->runString("return 1, 2, 3"), 0);
    f.run("count = table.getn(alerts); firstMessage = alerts[1]");
    EXPECT_EQ(f.globalNumber("count"), 2);
    EXPECT_NE(f.globalString("firstMessage").find("first"), std::string::npos);
    EXPECT_TRUE(f.seriousErrors().empty());
    EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
}

TEST(ScriptManager, ErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    scriptFixture f;
    // pressed is assigned before the error, so its value proves that the handler received its
    // argument and ran up to that point.
    f.run("function onPress(name) pressed = name; error('handler failed') end\n"
          "function onOther(name) other = name end");
    EXPECT_FALSE(f.scripts->callGlobalFunction("onPress", {"okButton"}));
    EXPECT_EQ(f.globalString("pressed"), "okButton");
    // For a called function, its name stands where a file name would stand in the report.
    EXPECT_EQ(f.seriousErrors(), std::vector<std::string>{"simScriptManager::executeFile - error running script: onPress"});
    EXPECT_TRUE(f.scripts->callGlobalFunction("onOther", {"x"}));
    EXPECT_EQ(f.globalString("other"), "x");
    // Calling a name that is not a function returns false without adding a box.
    EXPECT_FALSE(f.scripts->callGlobalFunction("notAFunction", {}));
    EXPECT_EQ(f.seriousErrors().size(), 1u);
    EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
}

TEST(ScriptManager, TablesFromNativeCode) {
    scriptFixture f;
    f.run("settings = 5");
    f.scripts->createGlobalTable("settings");  // replaces the existing global
    ASSERT_TRUE(f.scripts->pushGlobalTable("settings"));
    // createTableField writes into the table on the stack top, so pushGlobalTable has to come
    // first and the table stays there until the pop.
    f.scripts->createTableField("speed", 42.0);
    f.scripts->createTableField("name", "glider");
    // setTableField takes the key pushed first and the value pushed second, and removes both; a
    // single pop then empties the stack.
    f.scripts->pushString("extra");
    f.scripts->pushNumber(3);
    f.scripts->setTableField();
    f.scripts->pop(1);
    EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
    f.run("check = settings.speed .. settings.name .. settings.extra");
    EXPECT_EQ(f.globalString("check"), "42glider3");

    f.run("list = {10, 20, n = 2}");
    ASSERT_TRUE(f.scripts->pushGlobalTable("list"));
    // The element lands above the list, so getNumber(0, 1) reads it from the top. Popping it puts
    // the list back on top for the next lookup.
    ASSERT_TRUE(f.scripts->pushTableElement(2));
    EXPECT_EQ(f.scripts->getNumber(0, 1), 20);
    f.scripts->pop(1);
    ASSERT_TRUE(f.scripts->pushTableField("n"));
    EXPECT_EQ(f.scripts->getNumber(0, 1), 2);
    f.scripts->pop(1);
    EXPECT_TRUE(f.scripts->pushTableElementAt(1, 0, 1));
    EXPECT_EQ(f.scripts->getNumber(0, 1), 10);
    f.scripts->pop(2);

    EXPECT_FALSE(f.scripts->pushGlobalTable("missing"));  // nil stays pushed
    // With nil on top, both lookups return false and push nothing, so one pop is enough
    // afterwards. Neither opens a box; the only report comes from createTableField.
    EXPECT_FALSE(f.scripts->pushTableField("x"));
    EXPECT_FALSE(f.scripts->pushTableElement(1));
    f.scripts->createTableField("x", 1.0);
    f.scripts->pop(1);
    EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
    EXPECT_EQ(f.seriousErrors(), std::vector<std::string>{"createTableField - invalid table"});
}

TEST(ScriptManager, RaisingIndexMetamethodDoesNotEscapeANativeRead) {
    scriptFixture f;
    f.run("trap = setmetatable({}, {__index = function() error('no') end})");
    ASSERT_TRUE(f.scripts->pushGlobalTable("trap"));
    // The raised error turns into a nil result: the call still returns true and pushes one value,
    // so two pops are due, for the nil and for the table.
    ASSERT_TRUE(f.scripts->pushTableField("anything"));
    EXPECT_TRUE(lua_isnil(f.scripts->getState(), -1));
    f.scripts->pop(2);
}

TEST(ScriptManager, ColourArgumentsAreTruncatedNotClamped) {
    scriptFixture f;
    lua_State* L = f.scripts->getState();
    for (double v : {300.0, -5.7, 128.9, 12.0}) lua_pushnumber(L, v);
    // The four values are alpha, red, green and blue in that order. 300 stays 300 although it
    // exceeds a byte, and -5.7 becomes -5 because the fraction is cut towards zero; rounding down
    // would give -6.
    simColour c = f.scripts->getColour(0, 4);
    EXPECT_EQ(c.alpha, 300);
    EXPECT_EQ(c.red, -5);
    EXPECT_EQ(c.green, 128);
    EXPECT_EQ(c.blue, 12);
    f.scripts->pop(4);
}

TEST(ScriptManager, StrictGlobalsDoNotEscapeNativeCode) {
    scriptFixture f;
    // From here on, an ordinary read of an undefined global or a write to a new one raises. Raised
    // from native code outside a protected call, such an error would end the program through Lua's
    // panic handling, so the calls below must not trigger these metamethods unprotected.
    f.run("setmetatable(_G, {__index = function(t, k) error('undefined ' .. k) end,"
          " __newindex = function(t, k) error('assignment to ' .. k) end})");
    f.scripts->registerFunction(readThreeStrings, "readThree");
    f.scripts->createGlobalTable("made");
    EXPECT_FALSE(f.scripts->pushGlobalTable("neverDefined"));
    // The failed lookup has pushed nil all the same, so it has to be popped.
    f.scripts->pop(1);
    EXPECT_TRUE(f.scripts->pushGlobalTable("made"));
    f.scripts->pop(1);
    EXPECT_FALSE(f.scripts->callGlobalFunction("neverDefined", {}));
    EXPECT_NE(f.scripts->runString("x = 1"), 0);  // the script's own strictness still applies
    EXPECT_EQ(lua_gettop(f.scripts->getState()), 0);
}
