#pragma once
// The source folder and the staged program folder of the tree the tests were built in. Every test
// file sees this header first (the build passes it with -include). The two paths are defined once,
// in a file the build writes, and not on each test file's command line: the compiled test files then
// do not depend on where the sources lie, and the compiler cache serves every clone of them.
extern const char corvaneTestSourceDir[];
extern const char corvaneTestProgramDir[];
#define CORVANE_SOURCE_DIR corvaneTestSourceDir
#define CORVANE_PROGRAM_DIR corvaneTestProgramDir
