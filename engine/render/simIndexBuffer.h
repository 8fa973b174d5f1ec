#pragma once
#include <cstdint>

#include "engine/render/simDeviceDependantObject.h"

class gfxIndexBuffer;
class simVertexBuffer;

// One device index buffer of fixed index count, 16- or 32-bit, in the managed pool (the
// device keeps its contents across a reset): checked locking, and drawing of indexed
// primitive lists from a vertex buffer bound as stream 0 through the state cache.
class simIndexBuffer : public simDeviceDependantObject {
public:
    simIndexBuffer(int indexCount, bool wideIndices);
    ~simIndexBuffer() override;
    std::string getTypeName() const override { return "simIndexBuffer"; }

    // Write access to indices [first, end); end exclusive, -1 = all. Null on a fault.
    void* lock(int firstIndex, int endIndex);
    void unlock();
    // primitiveType: 1 point list, 2 line list, 4 triangle list. The indices from firstIndex
    // on, of the given number of primitives, must lie below the vertex buffer's count.
    void render(simVertexBuffer& vertices, int primitiveType, bool bind, int primitiveCount, int firstIndex);

    gfxIndexBuffer* getBuffer() const { return buffer; }
    int getIndexCount() const { return indexCount; }
    int getIndexSize() const { return wide ? 4 : 2; }
    bool isLocked() const { return locked; }

private:
    gfxIndexBuffer* buffer = nullptr;
    int indexCount = 0;
    bool wide = false;
    bool locked = false;
};
