/*
 * Checks that managed GL buffers still give back and draw the right bytes after their system copy
 * was let go. Each test fills a buffer once, confirms that the copy is gone, then locks it again,
 * which has to fetch the contents from GL. The first test compares bytes with a mirror kept by the
 * test, the second compares drawn pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"
#include "tests/platform/gfx/gl/glDeviceFixture.h"

// A static buffer written once lets its system copy go; later locks (a range, read-only or
// written, discarding or not) give back exactly what GL holds, and the first such lock makes the
// buffer keep its copy.
TEST_F(GLDeviceTest, BufferLocksAfterTheCopyWasLetGoGiveTheUploadedBytes) {
    // A buffer and two writes to it. Where the second write covers only a part, the bytes outside
    // it must survive, even with the discard flag.
    struct bufferCase {
        const char* name;
        bool index;
        uint32_t length;
        uint32_t firstOffset, firstSize;    // the first write (size 0: to the end)
        uint32_t secondOffset, secondSize;  // a later write
        uint32_t secondFlags;
    };
    const bufferCase cases[] = {
        {"vertices, whole then a range", false, 240, 0, 0, 40, 24, 0},
        {"indices, whole then a range", true, 96, 0, 0, 10, 6, 0},
        {"vertices, a part only then a discard", false, 200, 20, 60, 100, 20, gfxLock::discard},
        {"indices, a discard first", true, 64, 0, 0, 0, 16, gfxLock::discard},
    };
    for (const bufferCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfxBuffer* buffer = nullptr;
        gfxVertexBuffer* vb = nullptr;
        gfxIndexBuffer* ib = nullptr;
        if (c.index) {
            ASSERT_EQ(device->createIndexBuffer(c.length, 0, gfxFmt::index16, gfxPool::managed, &ib), gfxOk);
            buffer = ib;
        } else {
            ASSERT_EQ(device->createVertexBuffer(c.length, 0, gfxFvf::xyz, gfxPool::managed, &vb), gfxOk);
            buffer = vb;
        }
        // Asks the concrete GL class, since vertex and index buffers are created through different
        // interfaces.
        auto holds = [&] {
            return c.index ? static_cast<gfxGLIndexBuffer*>(ib)->holdsContents()
                           : static_cast<gfxGLVertexBuffer*>(vb)->holdsContents();
        };
        EXPECT_FALSE(holds());
        // Mirror of what the buffer should hold. It starts as zeros, so bytes never written are
        // expected to read back as zero.
        std::vector<uint8_t> expected(c.length, 0);
        // Writes the same pattern to the buffer and the mirror. Size 0 means up to the end, so
        // offset 0 in a 240-byte buffer writes 240 bytes. A failed ASSERT here leaves only the
        // lambda, not the test.
        auto write = [&](uint32_t offset, uint32_t size, uint32_t flags, uint32_t seed) {
            void* data = nullptr;
            ASSERT_EQ(buffer->lock(offset, size, &data, flags), gfxOk);
            uint32_t n = size ? size : c.length - offset;
            auto bytes = pattern(n, seed);
            std::memcpy(data, bytes.data(), n);
            std::memcpy(expected.data() + offset, bytes.data(), n);
            ASSERT_EQ(buffer->unlock(), gfxOk);
        };
        write(c.firstOffset, c.firstSize, 0, 1);
        EXPECT_FALSE(holds());
        EXPECT_EQ(buffer->getContents(), nullptr);
        // This lock finds no system copy, so the buffer has to take its bytes back from GL, and it
        // keeps them from then on.
        write(c.secondOffset, c.secondSize, c.secondFlags, 2);
        EXPECT_TRUE(holds());
        void* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer, so the bytes outside both writes are
        // compared as well.
        ASSERT_EQ(buffer->lock(0, 0, &data, gfxLock::readOnly), gfxOk);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + c.length), expected);
        buffer->unlock();
        buffer->release();
    }
}

TEST_F(GLDeviceTest, VertexBufferRewrittenAfterItsCopyWasLetGoDrawsTheNewVertices) {
    gfxVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->createVertexBuffer(6 * sizeof(ScreenVertex), 0, gfxFvf::xyzrhw | gfxFvf::diffuse,
                                         gfxPool::managed, &vb),
              gfxOk);
    // Two triangles: the left square red, the right one green.
    const ScreenVertex v[6] = {{0, 0, 0.1f, 1, 0xFFFF0000}, {8, 0, 0.1f, 1, 0xFFFF0000}, {0, 8, 0.1f, 1, 0xFFFF0000},
                               {20, 0, 0.1f, 1, 0xFF00FF00}, {28, 0, 0.1f, 1, 0xFF00FF00}, {20, 8, 0.1f, 1, 0xFF00FF00}};
    void* data = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &data, 0), gfxOk);
    std::memcpy(data, v, sizeof(v));
    vb->unlock();
    // Without this the later lock could be served from the old copy and the test would prove
    // nothing.
    ASSERT_FALSE(static_cast<gfxGLVertexBuffer*>(vb)->holdsContents());
    // Only the second triangle's colours change, to blue.
    ASSERT_EQ(vb->lock(3 * sizeof(ScreenVertex), 3 * sizeof(ScreenVertex), &data, 0), gfxOk);
    // Only the colours are written. The positions in the locked range must already be there from
    // GL, or the second triangle would not be drawn in its place.
    for (int i = 0; i < 3; ++i) static_cast<ScreenVertex*>(data)[i].colour = 0xFF0000FFu;
    vb->unlock();
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfxRS::lighting, 0);
    // No culling, so the winding of the triangles does not matter.
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    device->setStreamSource(0, vb, 0, sizeof(ScreenVertex));
    ASSERT_EQ(device->drawPrimitive(gfxPT::triangleList, 0, 2), gfxOk);
    // Unbinds the buffer from the device before it is released below.
    device->setStreamSource(0, nullptr, 0, 0);
    auto p = readBack();
    // Pixel (1, 1) lies in the triangle from (0, 0) to (8, 0) and (0, 8), outside the rewritten
    // range, so it must still be red. Pixel (21, 1) lies in the second one, which starts at x =
    // 20.
    EXPECT_EQ(pixel(p, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 21, 1), 0xFF0000FFu);
    vb->release();
}
