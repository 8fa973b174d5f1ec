#pragma once
#include <cstdint>
#include <string>

#include "engine/render/simDeviceDependantObject.h"

class gfxVertexBuffer;

// One device vertex buffer of fixed vertex count, stride and vertex format: checked locking,
// drawing of whole or partial primitive lists, binding as stream 0 through the state cache,
// and survival of a device reset by a copy in system memory.
class simVertexBuffer : public simDeviceDependantObject {
public:
    simVertexBuffer(int vertexCount, int stride, uint32_t vertexFormat, bool writeOnly, bool staticHint, bool managed);
    ~simVertexBuffer() override;
    void onDeviceReset() override;
    void onDeviceRestore() override;
    virtual std::string getClassTypeName() const { return "simVertexBuffer"; }

    // mode: 0 read only, 1 discard, 2 plain, 3 no overwrite; end vertex exclusive, -1 = all.
    void* lock(int mode, int firstVertex, int endVertex);
    void unlock();
    // primitiveType: 1 point list, 2 line list, 4 triangle list, 5 triangle strip.
    void render(int primitiveType, bool bind, int primitiveCount, int firstVertex);
    void setStreamSource(int stream, bool setFormat, int firstVertex) const;

    gfxVertexBuffer* getBuffer() const { return buffer; }
    int getVertexCount() const { return vertexCount; }
    int getStride() const { return stride; }
    bool isLocked() const { return locked; }
    bool getStaticHint() const { return staticHint; }  // kept; it changes nothing
    uint32_t getUsage() const { return usage; }
    uint32_t getPool() const { return pool; }

    uint32_t vertexFormat = 0;
    uint32_t usage = 0;
    uint32_t pool = 0;

private:
    bool _create(std::string& errorName);

    gfxVertexBuffer* buffer = nullptr;
    int vertexCount = 0;
    int stride = 0;
    unsigned char* savedData = nullptr;
    bool writeOnly = false;
    bool staticHint = false;
    bool locked = false;
    bool resetDone = false;
};
