/*
 * Calls the engine's maths and interpolation functions from Lua and compares their results with
 * values worked out by hand. The helper results runs one call and collects everything it returns,
 * so a table of call strings with expected numbers covers functions with one or several results.
 * The functions have to be registered after each new scriptFixture and before the first call. A
 * second table pairs faulty input with the returned number and the exact list of message boxes,
 * and the last test calls utils::interpolateVector directly, without Lua.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/simEngineScriptFunctions.h"
#include "engine/core/simScriptMaths.h"
#include "tests/engine/core/coreTestHelpers.h"

namespace {

// Runs a call and returns its results.
std::vector<double> results(scriptFixture& f, const std::string& call) {
    // The braces gather all results of the call into one table, so a function returning three
    // numbers yields r[1] to r[3].
    f.run("r = {" + call + "}");
    std::vector<double> out;
    EXPECT_TRUE(f.scripts->pushGlobalTable("r"));
    // The loop has no upper bound: it ends at the first element that is not a number, normally the
    // nil after the last result. That element was pushed too and must be popped before leaving.
    for (int i = 1;; ++i) {
        f.scripts->pushTableElement(i);
        if (!f.scripts->isNumber(0, 1)) {
            f.scripts->pop(1);
            break;
        }
        out.push_back(f.scripts->getNumber(0, 1));
        f.scripts->pop(1);
    }
    f.scripts->pop(1);
    return out;
}

struct mathsCase {
    const char* call;
    std::vector<double> expected;
    double tolerance;
};

}  // namespace

// An interpolation table alternates value and input: {5, 0, 15, 1} means 5 at 0 and 15 at 1. Input
// 2 runs on along the line to 5 + 2 * 10 = 25, while the Clip form holds the end value 15. With
// three points, input 15 lies halfway between 10 and 20, so the result is halfway between 2 and 4.
TEST(ScriptMaths, FunctionsGiveHandComputedValues) {
    scriptFixture f;
    simRegisterEngineScriptFunctions();
    const double s = std::sqrt(0.5);
    // 0.1 and 6.2 are compared across the full circle, 0.1 + 2π - 6.2 = 0.183, while 2.0 and 5.5
    // give their plain difference 3.5. The 0.0000463 left after a quarter turn is (π - 3.1415) /
    // 2, the remainder when degrees are converted with π taken as 3.1415; a more exact constant
    // would change these expectations.
    const mathsCase cases[] = {
        {"maths_uniformAngleDifference(0.1, 6.2)", {0.183}, 1e-4},
        {"maths_uniformAngleDifference(1.0, 3.0)", {2.0}, 1e-6},
        {"maths_uniformAngleDifference(2.0, 5.5)", {3.5}, 1e-6},
        {"maths_uniformAngleDifference(-0.5, 0.5)", {1.0}, 1e-5},  // -0.5 becomes 5.783 first
        {"maths_rotateVector(1, 0, 0, 0, 90, 0)", {0.0000463, 0, -1}, 1e-6},
        {"maths_rotateVector(1, 0, 0, 90, 0, 0)", {0.0000463, 1, 0}, 1e-6},
        {"maths_rotateVector(0, 1, 0, 0, 0, 90)", {0, 0.0000463, 1}, 1e-6},
        {"maths_reflectVector(3, -3, 0, 0, 2, 0)", {s, s, 0}, 1e-6},  // unit length whatever comes in
        {"maths_vectorAngles(1, 0, 0)", {M_PI / 2, 0}, 1e-6},
        {"maths_vectorAngles(0, 1, 1)", {0, M_PI / 4}, 1e-6},
        {"maths_vectorAngle(1, 0, 0, 1, 1, 0)", {s}, 1e-6},
        {"maths_vectorAngleCorrected(1, 2, 3, 1, 2, 3)", {0}, 1e-6},
        {"maths_vectorAngleCorrected(1, 0, 0, -1, 0, 0)", {M_PI}, 1e-5},
        {"maths_vectorAngleCorrected(0, 0, 0, 1, 0, 0)", {0}, 0},
        {"maths_vectorAngleCorrected(1, 0, 0, 0, 5, 0)", {M_PI / 2}, 1e-6},
        {"maths_vectorNormal(2, 0, 0, 0, 3, 0)", {0, 0, 1}, 1e-6},
        {"maths_vectorNormal(1, 0, 0, 1, 1, 0)", {0, 0, s}, 1e-6},  // not normalised again
        {"utils_interpolateTable({5, 0, 15, 1}, 0.5)", {10}, 1e-9},
        {"utils_interpolateTable({5, 0, 15, 1}, 2)", {25}, 1e-9},
        {"utils_interpolateTable({5, 0, 15, 1}, -1)", {-5}, 1e-9},
        {"utils_interpolateTableClip({5, 0, 15, 1}, 2)", {15}, 1e-9},
        {"utils_interpolateTableClip({5, 0, 15, 1}, -1)", {5}, 1e-9},
        {"utils_interpolateTable({5, 0, 15, 1}, 1)", {15}, 1e-9},
        {"utils_interpolateTableClip({5, 0, 15, 1}, 1)", {15}, 1e-9},
        {"utils_interpolateTable({1, 0, 2, 10, 4, 20}, 15)", {3}, 1e-9},
        {"utils_interpolateTable('x', {5, 0, 15, 1}, 0.5)", {10}, 1e-9},  // one extra argument shifts
    };
    for (const auto& c : cases) {
        std::vector<double> got = results(f, c.call);
        // Has to stop the test on a mismatch, because the loop below indexes expected by the size
        // of got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.call;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << c.call << " result " << i;
    }
    EXPECT_TRUE(f.seriousErrors().empty());
}

TEST(ScriptMaths, BadInterpolationTablesAreReportedWithoutReadingPastThePoints) {
    struct badCase { const char* call; double result; std::vector<std::string> errors; };
    // In the case with descending keys, the line through the first point gives 5 + (0.5 - 1) * (15
    // - 5) / (0 - 1) = 10. An input of 'x' reads as 0 and so lands on the first point, 5.
    const badCase cases[] = {
        {"utils_interpolateTable('x', 1)", 0, {"tableSize - nvalid value", "utils::interpolateVector: tables not large enough"}},
        {"utils_interpolateTable({5, 0}, 1)", 0, {"utils::interpolateVector: tables not large enough"}},
        {"utils_interpolateTable({}, 1)", 0, {"utils::interpolateVector: tables not large enough"}},
        // An odd count: the last value's missing input reads 0, so the end segment is vertical.
        {"utils_interpolateTable({5, 0, 15}, 0.5)", INFINITY, {"getNumber - invalid value"}},
        {"utils_interpolateTable({5, 0, 15, 1}, 'x')", 5, {"getNumber - invalid value"}},
        {"utils_interpolateTable({5, 1, 15, 0}, 0.5)", 10, {}},  // descending keys: extrapolated from the first
        // A size that claims more elements than the table holds: the first missing one is
        // reported once and ends the points.
        {"utils_interpolateTable({5, 0, 15, 1, n = 100000}, 0.5)", 10, {"getNumber - invalid value"}},
        {"utils_interpolateTableClip(table.setn({5, 0, 15}, 100000), 2)", 15, {"getNumber - invalid value"}},
        {"maths_rotateVector(1, 0)", 0, {}},                     // missing vector parts read 0
    };
    for (const auto& c : cases) {
        scriptFixture f;
        simRegisterEngineScriptFunctions();
        std::vector<double> got = results(f, c.call);
        ASSERT_FALSE(got.empty()) << c.call;
        // The difference of two infinities is not a number and meets no tolerance, so an infinite
        // result is compared for equality.
        if (std::isinf(c.result)) EXPECT_EQ(got[0], c.result) << c.call;
        else EXPECT_NEAR(got[0], c.result, 1e-9) << c.call;
        EXPECT_EQ(f.seriousErrors(), c.errors) << c.call;
    }
}

TEST(ScriptMaths, InterpolateVectorChecksItsLists) {
    testSupport::messageBoxRecorder boxes;
    // Lists of different length give 0 and one message box.
    EXPECT_EQ(utils::interpolateVector({1, 2}, {0}, 0.5, false), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "utils::interpolateVector: tables not of equal size");
    // The input 1 appears twice, which makes the last segment zero wide. 0.99 falls in the first
    // segment, so the result is 1 + 0.99 and there is no division by zero.
    EXPECT_EQ(utils::interpolateVector({1, 2, 3}, {0, 1, 1}, 0.99, false), 1.99);
}
