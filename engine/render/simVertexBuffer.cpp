/*
 * Owns one device vertex buffer and guards access to it: creation picks usage and pool, lock and
 * unlock check the range and pair up, and render draws all or part of the vertices. The device
 * object can be absent, after a failed creation or during a reset, so the methods test the pointer
 * before they use it. onDeviceReset copies the vertices to system memory and releases the buffer;
 * onDeviceRestore creates it again and copies them back, with resetDone keeping the two in turn.
 */
#include "engine/render/simVertexBuffer.h"

#include <cstring>
#include <new>

#include "engine/core/simApplication.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "platform/gfx/gfxDevice.h"

namespace {
void failStatus(const std::string& reason) {
    if (g_application) g_application->setStatus(false, reason);
}
}  // namespace

simVertexBuffer::simVertexBuffer(int count, int vertexStride, uint32_t format, bool writeOnlyFlag, bool staticFlag,
                                 bool managed)
    : simDeviceDependantObject(managed), vertexFormat(format), vertexCount(count), stride(vertexStride),
      writeOnly(writeOnlyFlag), staticHint(staticFlag) {
    // Managed buffers are never dynamic, and lock looks at this flag later: for them it turns
    // discard and no overwrite into a plain lock.
    usage = managed ? 0u : uint32_t(gfxUsage::dynamic);
    simRenderer* r = currentRenderer();
    if (!(r && r->caps && r->caps->hardwareLighting)) usage |= gfxUsage::softwareProcessing;
    if (writeOnly) usage |= gfxUsage::writeOnly;
    pool = managed ? gfxPool::managed : gfxPool::defaultPool;
    if (vertexCount > 0) {
        std::string error;
        if (!_create(error)) reportSeriousError("simVertexBuffer - vertex buffer creation falied: " + error);
    }
}

simVertexBuffer::~simVertexBuffer() {
    simRenderer* r = currentRenderer();
    // The state cache holds buffers by address. Left there, the entry could match a later buffer
    // at the same address, whose binding would then be skipped as unchanged.
    if (r && r->state) r->state->forget(this);
    if (buffer) buffer->release();
    delete[] savedData;
}

bool simVertexBuffer::_create(std::string& errorName) {
    gfxDevice* d = currentDevice();
    if (!d) {
        errorName = gfxResultName(gfxErrInvalidCall);
        return false;
    }
    gfxResult r = d->createVertexBuffer(static_cast<uint32_t>(vertexCount * stride), usage, vertexFormat, pool, &buffer);
    if (r != gfxOk) {
        buffer = nullptr;
        errorName = gfxResultName(r);
        return false;
    }
    return true;
}

// Returns a pointer to vertex first, or null on failure. The range is counted in vertices and
// converted to bytes: with stride 28, first 2 and end 6 lock 112 bytes from offset 56. After a
// null result from a failed check or device lock, unlock is still due before the next attempt.
void* simVertexBuffer::lock(int mode, int first, int end) {
    if (locked) {
        reportSeriousError("simVertexBuffer::lock - buffer is already locked");
        return nullptr;
    }
    locked = true;  // set before validation: a failed lock stays marked until unlock
    if (vertexCount <= 0 || !buffer) {
        reportSeriousError("simVertexBuffer::lock - invalid buffer");
        return nullptr;
    }
    if (end == -1) end = vertexCount;
    if (end > vertexCount || end <= 0 || first < 0 || first >= end) {
        reportSeriousError("simVertexBuffer::lock - out of bounds");
        return nullptr;
    }
    if (mode < 0 || mode > 3) {
        failStatus("simVertexBuffer::lock - invalid flags");
        return nullptr;
    }
    if (mode == 0 && writeOnly) mode = 2;
    // Discard and no overwrite are meant for dynamic buffers, so a buffer without that usage gets
    // a plain lock instead.
    if (mode != 0 && !(usage & gfxUsage::dynamic)) mode = 2;
    static const uint32_t flags[4] = {gfxLock::readOnly, gfxLock::discard, 0, gfxLock::noOverwrite};
    void* data = nullptr;
    gfxResult r = buffer->lock(static_cast<uint32_t>(first * stride), static_cast<uint32_t>((end - first) * stride),
                               &data, flags[mode]);
    if (r != gfxOk) {
        failStatus(std::string("simVertexBuffer::lock - d3d lock failure: ") + gfxResultName(r));
        return nullptr;
    }
    return data;
}

void simVertexBuffer::unlock() {
    if (!locked) {
        reportSeriousError("simVertexBuffer::unlock - buffer is not locked");
        return;
    }
    locked = false;
    // After a failed lock the device buffer is not locked, so clearing the flag is all there is to
    // do.
    if (buffer && buffer->isLocked()) buffer->unlock();
}

void simVertexBuffer::render(int type, bool bind, int count, int first) {
    int perPrimitive;
    switch (type) {
        case 1: perPrimitive = 1; break;
        case 2: perPrimitive = 2; break;
        case 4: perPrimitive = 3; break;
        // A strip has no fixed number of vertices per primitive; the 0 is never a divisor, because
        // type 5 takes its own branch below.
        case 5: perPrimitive = 0; break;
        default:
            reportSeriousError("simVertexBuffer::render - invalid primitive type");
            return;
    }
    if (count == -1) {
        if (type == 5) {
            // Each vertex after the first two adds a triangle: 6 vertices give 4.
            count = vertexCount - 2;
        } else {
            if (vertexCount % perPrimitive != 0) {
                reportSeriousError("simVertexBuffer::render - size does not fit");
                return;
            }
            count = vertexCount / perPrimitive;
        }
    }
    if (vertexCount <= 0 || !buffer || count <= 0) {
        reportSeriousError("simVertexBuffer::render - invalid parameters");
        return;
    }
    simRenderer* r = currentRenderer();
    if (!r) return;
    // Without bind the caller must already have made this buffer the current stream.
    if (bind && r->state) r->state->setState(simRenderState_vertexBuffer, this);
    r->getDevice()->drawPrimitive(static_cast<uint32_t>(type), static_cast<uint32_t>(first), static_cast<uint32_t>(count));
    if (type == 4 || type == 5) r->stats.counters[simRenderStats::trianglesDrawn] += count;
}

void simVertexBuffer::setStreamSource(int stream, bool setFormat, int first) const {
    simRenderer* r = currentRenderer();
    if (!buffer || vertexCount <= 0 || !r) return;
    gfxDevice* d = r->getDevice();
    if (setFormat) d->setFVF(vertexFormat);
    // The byte offset makes vertex first the stream's vertex 0.
    d->setStreamSource(static_cast<uint32_t>(stream), buffer, static_cast<uint32_t>(first * stride),
                       static_cast<uint32_t>(stride));
    ++r->stats.counters[simRenderStats::vertexBufferChanges];
}

void simVertexBuffer::onDeviceReset() {
    if (resetDone) return;
    resetDone = true;
    if (!buffer || vertexCount <= 0) return;
    size_t bytes = static_cast<size_t>(vertexCount) * stride;
    savedData = new (std::nothrow) unsigned char[bytes];
    if (!savedData) {
        reportSeriousError("simVertexBuffer::onDeviceReset - error creating temporary data");
        return;
    }
    void* data = nullptr;
    // A lock still held by a caller is closed so that the copy can take its own; the pointer that
    // caller got is no longer usable.
    if (buffer->isLocked()) buffer->unlock();
    if (buffer->lock(0, 0, &data, 0) == gfxOk) {
        std::memcpy(savedData, data, bytes);
        buffer->unlock();
    }
    // Released only after the copy: default-pool resources have to be gone before a Direct3D
    // device can be reset.
    buffer->release();
    buffer = nullptr;
}

void simVertexBuffer::onDeviceRestore() {
    if (!resetDone) return;
    resetDone = false;
    if (savedData && vertexCount > 0) {
        std::string error;
        if (!_create(error)) {
            failStatus("CreateVertexBuffer::onDeviceRestore - invalid call: " + error);
            return;
        }
        void* data = nullptr;
        if (buffer->lock(0, 0, &data, 0) == gfxOk) {
            std::memcpy(data, savedData, static_cast<size_t>(vertexCount) * stride);
            buffer->unlock();
        }
        delete[] savedData;
        savedData = nullptr;
    } else {
        reportSeriousError("simVertexBuffer::onDeviceRestore - no temporary data");
    }
}
