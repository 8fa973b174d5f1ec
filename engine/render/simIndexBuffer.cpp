/*
 * Creates a device index buffer, gives checked write access to a range of it and draws primitives
 * from it. A failed creation is reported and leaves the buffer null, which lock and render then
 * refuse. Each lock call is followed by an unlock before the next, and the locked flag here is
 * kept apart from the device buffer's own lock state.
 */
#include "engine/render/simIndexBuffer.h"

#include <string>

#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "platform/gfx/gfxDevice.h"

namespace {
}  // namespace

simIndexBuffer::simIndexBuffer(int count, bool wideIndices)
    : simDeviceDependantObject(true), indexCount(count), wide(wideIndices) {
    simRenderer* r = currentRenderer();
    gfxDevice* d = r ? r->getDevice() : nullptr;
    // A count of zero or less makes an empty object without reporting anything; the later lock or
    // render call reports it.
    if (indexCount <= 0) return;
    if (!d) {
        reportSeriousError(std::string("simIndexBuffer - index buffer creation failed: ") +
                           gfxResultName(gfxErrInvalidCall));
        return;
    }
    // The size is in bytes: 36 indices take 72 bytes at 16 bits and 144 at 32 bits.
    gfxResult result = d->createIndexBuffer(static_cast<uint32_t>(indexCount * getIndexSize()), gfxUsage::writeOnly,
                                            wide ? gfxFmt::index32 : gfxFmt::index16, gfxPool::managed, &buffer);
    if (result != gfxOk) {
        buffer = nullptr;
        reportSeriousError(std::string("simIndexBuffer - index buffer creation failed: ") + gfxResultName(result));
    }
}

simIndexBuffer::~simIndexBuffer() {
    if (buffer) buffer->release();
}

void* simIndexBuffer::lock(int first, int end) {
    if (locked) {
        reportSeriousError("simIndexBuffer::lock - buffer is already locked");
        return nullptr;
    }
    locked = true;  // set before validation: a failed lock stays marked until unlock
    if (indexCount <= 0 || !buffer) {
        reportSeriousError("simIndexBuffer::lock - invalid buffer");
        return nullptr;
    }
    if (end == -1) end = indexCount;
    if (end > indexCount || end <= 0 || first < 0 || first >= end) {
        reportSeriousError("simIndexBuffer::lock - out of bounds");
        return nullptr;
    }
    void* data = nullptr;
    const int size = getIndexSize();
    // Indices become bytes here: with 36 indices of 16 bits, lock(6, -1) covers 30 indices, at
    // offset 12 and 60 bytes long. A device failure returns null and still needs an unlock.
    if (buffer->lock(static_cast<uint32_t>(first * size), static_cast<uint32_t>((end - first) * size), &data, 0) !=
        gfxOk)
        return nullptr;
    return data;
}

void simIndexBuffer::unlock() {
    if (!locked) {
        reportSeriousError("simIndexBuffer::unlock - buffer is not locked");
        return;
    }
    locked = false;
    // After a failed lock only the flag was set, so the device buffer is unlocked only if it was
    // really locked.
    if (buffer && buffer->isLocked()) buffer->unlock();
}

void simIndexBuffer::render(simVertexBuffer& vertices, int type, bool bind, int count, int first) {
    int perPrimitive;
    switch (type) {
        case 1: perPrimitive = 1; break;
        case 2: perPrimitive = 2; break;
        case 4: perPrimitive = 3; break;
        default:
            reportSeriousError("simIndexBuffer::render - invalid primitive type");
            return;
    }
    // The sum is taken in 64 bits so that a huge count cannot overflow and pass. With 36 indices
    // and first 30, two triangles end at 36 and pass; three end at 39 and are refused.
    if (!buffer || count <= 0 || first < 0 || int64_t(first) + int64_t(count) * perPrimitive > indexCount ||
        vertices.getVertexCount() <= 0) {
        reportSeriousError("simIndexBuffer::render - invalid parameters");
        return;
    }
    simRenderer* r = currentRenderer();
    if (!r) return;
    // With bind false the caller must have bound the vertex buffer already; only its vertex count
    // is used here.
    if (bind && r->state) r->state->setState(simRenderState_vertexBuffer, &vertices);
    gfxDevice* d = r->getDevice();
    d->setIndices(buffer);
    d->drawIndexedPrimitive(static_cast<uint32_t>(type), 0, 0, static_cast<uint32_t>(vertices.getVertexCount()),
                            static_cast<uint32_t>(first), static_cast<uint32_t>(count));
    // Points and lines are left out of the triangle count.
    if (type == 4) r->stats.counters[simRenderStats::trianglesDrawn] += count;
}
