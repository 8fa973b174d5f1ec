/*
 * Exercises index buffers through locking and indexed drawing. Both tests walk a table of cases:
 * the message boxes captured by the fixture show what was refused, and its list of device calls
 * shows what was drawn. These records are cleared before a case that counts them, so an expected
 * count of one belongs to that case alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/simIndexBuffer.h"
#include "engine/render/simVertexBuffer.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

TEST(SimIndexBuffer, LocksItsIndicesAndRefusesBadRanges) {
    fixture f;
    f.createGraphics();
    struct lockCase {
        bool wide;
        int first, end;
        const char* error;  // empty when the lock succeeds
    };
    // The buffer holds 30 indices and the end is exclusive, so 31 is one too many. An end of -1 is
    // accepted, but an empty range such as 20 to 20 is refused.
    const lockCase cases[] = {
        {false, 0, -1, ""},        {true, 0, -1, ""},       {false, 10, 20, ""},
        {true, 10, 20, ""},        {false, 20, 20, "simIndexBuffer::lock - out of bounds"},
        {false, -1, 5, "simIndexBuffer::lock - out of bounds"},
        {true, 0, 31, "simIndexBuffer::lock - out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wide << " " << c.first << " " << c.end);
        f.boxes.shown.clear();
        simIndexBuffer b(30, c.wide);
        EXPECT_EQ(b.getIndexSize(), c.wide ? 4 : 2);
        EXPECT_EQ(b.getBuffer()->getLength(), 30u * (c.wide ? 4 : 2));
        void* p = b.lock(c.first, c.end);
        if (*c.error) {
            EXPECT_EQ(p, nullptr);
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].text, c.error);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(f.boxes.shown.empty());
            // The returned pointer is offset in bytes: first 10 lies 20 bytes in for 16-bit
            // indices and 40 bytes in for 32-bit ones.
            EXPECT_EQ(static_cast<const uint8_t*>(p) - b.getBuffer()->getContents(), c.first * b.getIndexSize());
        }
        // After a refused lock this unlock adds a report of its own, so it has to come after the
        // check for exactly one box.
        b.unlock();
        EXPECT_FALSE(b.isLocked());
    }
    simIndexBuffer b(6, false);
    ASSERT_NE(b.lock(0, -1), nullptr);
    EXPECT_EQ(b.lock(0, -1), nullptr);
    EXPECT_EQ(f.boxes.shown.back().text, "simIndexBuffer::lock - buffer is already locked");
    b.unlock();
    b.unlock();
    EXPECT_EQ(f.boxes.shown.back().text, "simIndexBuffer::unlock - buffer is not locked");
}

TEST(SimIndexBuffer, DrawsIndexedFromTheVertexBufferAndRefusesWhatItDoesNotHold) {
    fixture f;
    f.createGraphics();
    simVertexBuffer vertices(4, 12, gfxFvf::xyz, false, false, true);
    simIndexBuffer indices(12, false);
    struct drawCase {
        int type, count, first;
        const char* result;  // the recorded draw, or the reported error
        int triangles;       // added to the count of drawn triangles
    };
    // Type 4 uses three indices a primitive: two from index 6 read 6 to 11, the last of the 12,
    // while three would need 15. Type 2 uses two, so six of them fit exactly and add no triangles.
    const drawCase cases[] = {
        {4, 4, 0, "drawIndexedPrimitive 4 0 0 4 0 4", 4},
        {4, 2, 6, "drawIndexedPrimitive 4 0 0 4 6 2", 2},
        {2, 6, 0, "drawIndexedPrimitive 2 0 0 4 0 6", 0},
        {4, 3, 6, "simIndexBuffer::render - invalid parameters", 0},  // past the last index
        {4, 0, 0, "simIndexBuffer::render - invalid parameters", 0},
        {4, 1, -3, "simIndexBuffer::render - invalid parameters", 0},
        {5, 2, 0, "simIndexBuffer::render - invalid primitive type", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        f.boxes.shown.clear();
        f.calls().clear();
        f.renderer()->stats.resetCounters();
        indices.render(vertices, c.type, true, c.count, c.first);
        const bool drawn = std::string(c.result).rfind("draw", 0) == 0;
        EXPECT_EQ(f.count(c.result), drawn ? 1u : 0u);
        // Counting the bare name as well catches a draw issued with other arguments than the
        // expected ones.
        EXPECT_EQ(f.count("drawIndexedPrimitive"), drawn ? 1u : 0u);
        if (!drawn) {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].text, c.result);
        }
        EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], c.triangles);
    }
}
