/*
 * Exercises a vertex buffer on a recording device: locking ranges, drawing, keeping contents over
 * a device loss, and leaving the state cache on deletion. A fixture with its graphics object is
 * made first in each test, because the renderer, the device and the state cache are reached
 * through it. Errors are read back from the recorded message boxes, or from the application's
 * status for an invalid lock mode, while draws are counted as text in the device's list of calls.
 */
#include <gtest/gtest.h>

#include "engine/render/simVertexBuffer.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

// One lock request on a buffer of 100 vertices. lockCall is compared only when ok is false, so
// rows that succeed leave it empty.
struct LockCase {
    int mode, first, end;
    bool ok;
    std::string lockCall;  // the device lock as the buffer's offset and size, or the reported error
};

TEST(SimVertexBuffer, LockRanges) {
    fixture f;
    f.createGraphics();
    // The range runs from first up to, but not including, end, and an end of -1 reaches to the
    // last vertex. So 20 to 20 and 0 to 0 are empty and refused, and 0 to 101 runs past the 100
    // vertices.
    const LockCase cases[] = {
        {2, 0, -1, true, ""},
        {2, 10, 20, true, ""},
        {2, 20, 20, false, "simVertexBuffer::lock - out of bounds"},
        {2, -1, 5, false, "simVertexBuffer::lock - out of bounds"},
        {2, 0, 101, false, "simVertexBuffer::lock - out of bounds"},
        {2, 0, 0, false, "simVertexBuffer::lock - out of bounds"},
        {1, 0, -1, true, ""},
        {3, 50, 60, true, ""},
        {0, 0, 10, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.first << " " << c.end);
        // The recorder keeps the boxes of earlier rows, which would otherwise spoil the counts
        // below.
        f.boxes.shown.clear();
        // A vertex takes 12 bytes, so a lock from vertex 10 must point 120 bytes into the memory,
        // and one from 50 must point 600 bytes in.
        simVertexBuffer b(100, 12, gfxFvf::xyz, false, false, false);
        void* p = b.lock(c.mode, c.first, c.end);
        EXPECT_EQ(p != nullptr, c.ok);
        if (c.ok) {
            EXPECT_TRUE(f.boxes.shown.empty());
            // The pointer addresses the first locked vertex of the buffer's memory.
            EXPECT_EQ(static_cast<const uint8_t*>(p) - b.getBuffer()->getContents(), c.first * 12);
        } else {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].text, c.lockCall);
        }
        // Needed after a refused range too, since that still leaves the buffer marked as locked.
        b.unlock();
    }
}

TEST(SimVertexBuffer, FailedLockStaysMarkedUntilUnlock) {
    fixture f;
    f.createGraphics();
    simVertexBuffer b(100, 12, gfxFvf::xyz, false, false, false);
    EXPECT_EQ(b.lock(2, 20, 20), nullptr);
    EXPECT_EQ(b.lock(2, 0, 10), nullptr);
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::lock - buffer is already locked");
    b.unlock();
    EXPECT_NE(b.lock(2, 0, 10), nullptr);
    b.unlock();
    // The lock above is already released, so this second unlock in a row finds nothing to undo and
    // reports it.
    b.unlock();
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::unlock - buffer is not locked");
    // An invalid mode fails through the status.
    EXPECT_EQ(b.lock(7, 0, 10), nullptr);
    EXPECT_EQ(f.app->getStatusReason(), "simVertexBuffer::lock - invalid flags");
}

TEST(SimVertexBuffer, ManagedBufferLocksWithoutFlagsAndIsNotRegistered) {
    fixture f;
    f.createGraphics();
    size_t registered = f.renderer()->getObjects().size();
    simVertexBuffer b(10, 12, gfxFvf::xyz, false, false, true);
    EXPECT_EQ(f.renderer()->getObjects().size(), registered);
    EXPECT_EQ(b.getPool(), static_cast<uint32_t>(gfxPool::managed));
    EXPECT_EQ(b.getUsage() & gfxUsage::dynamic, 0u);
    // A discard lock becomes a plain one: the contents written earlier survive it.
    auto* p = static_cast<uint8_t*>(b.lock(2, 0, -1));
    p[0] = 42;
    b.unlock();
    p = static_cast<uint8_t*>(b.lock(1, 0, -1));
    EXPECT_EQ(p[0], 42);
    b.unlock();
}

TEST(SimVertexBuffer, RenderCountsAndErrors) {
    fixture f;
    f.createGraphics();
    simVertexBuffer b(10, 12, gfxFvf::xyz, false, false, false);
    f.renderer()->stats.resetCounters();
    f.calls().clear();
    // The count of -1 draws the whole buffer. Type 5 gets two primitives fewer than there are
    // vertices: 10 - 2 = 8.
    b.render(5, true, -1, 0);
    EXPECT_EQ(f.count("drawPrimitive 5 0 8"), 1u);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 8);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::vertexBufferChanges], 1);
    // Type 4 takes three vertices a triangle, and 10 leave one over, so the draw is refused
    // instead of cut down to three triangles.
    b.render(4, true, -1, 0);
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::render - size does not fit");
    b.render(3, true, 1, 0);
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::render - invalid primitive type");
    b.render(2, true, 0, 0);
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::render - invalid parameters");
    // Type 2 uses up two vertices a line: 10 / 2 = 5 primitives.
    b.render(2, true, -1, 0);
    EXPECT_EQ(f.count("drawPrimitive 2 0 5"), 1u);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 8);  // lines add nothing
}

TEST(SimVertexBuffer, ContentsSurviveAReset) {
    fixture f;
    f.createGraphics();
    // With 4 bytes a vertex, each one holds exactly one marker, so a lost or shifted vertex shows
    // up by its index.
    simVertexBuffer b(4, 4, gfxFvf::xyz, false, false, false);
    auto* p = static_cast<uint32_t*>(b.lock(2, 0, -1));
    for (int i = 0; i < 4; ++i) p[i] = 0xC0DE0000u + i;
    b.unlock();
    simVertexBuffer empty(0, 12, gfxFvf::xyz, false, false, false);
    f.device()->simulateDeviceLoss();
    // present meets the lost device first, as a running frame would, and handleLostDevice then
    // recovers it. Both buffers must still exist at that point to take part in the restore.
    f.renderer()->present(nullptr);
    ASSERT_TRUE(f.renderer()->handleLostDevice());
    p = static_cast<uint32_t*>(b.lock(0, 0, -1));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0xC0DE0000u + i);
    b.unlock();
    // The buffer with no vertices has nothing to restore.
    EXPECT_EQ(f.boxes.shown.back().text, "simVertexBuffer::onDeviceRestore - no temporary data");
}

TEST(SimVertexBuffer, DeletedBufferIsForgottenByTheStateCache) {
    fixture f;
    f.createGraphics();
    // On the heap, so that it can be deleted while the state cache that refers to it lives on.
    auto* b = new simVertexBuffer(6, 12, gfxFvf::xyz, false, false, false);
    // Drawing is what enters the buffer in the state cache; six vertices make two whole triangles
    // of type 4.
    b->render(4, true, -1, 0);
    EXPECT_EQ(f.state()->getState(simRenderState_vertexBuffer), reinterpret_cast<uintptr_t>(b));
    delete b;
    EXPECT_EQ(f.state()->getState(simRenderState_vertexBuffer), 0u);
    f.state()->reapplyAllStates();  // must not touch the deleted buffer
}
