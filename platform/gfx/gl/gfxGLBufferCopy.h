#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxZeroBytes.h"
#include "platform/gfx/gl/gfxGL.h"

// What a GL vertex or index buffer does with its system copy. Once the bytes are in the GL
// buffer the copy is let go; a lock brings it back (zeros for a buffer never written, else read
// back from GL), and a buffer that had to be read back keeps its copy from then on, so buffers
// rewritten again and again cost one read-back while those written once keep nothing.
class gfxGLBufferCopy {
public:
    // The buffer's GL object was just filled from the copy (zeros): the copy can go.
    void created(gfxZeroBytes& contents);
    // Before a lock: false when the bytes cannot be brought back.
    bool restore(GLuint buffer, gfxZeroBytes& contents, uint32_t length);
    // After the unlock uploaded the locked range: whether the whole copy must be uploaded first
    // (the GL bytes outside the range are not the copy's), and then letting the copy go.
    bool mustUploadWhole(bool discard) const { return discard && !keep; }
    void uploaded(gfxZeroBytes& contents);
    bool holds() const { return state == held; }

private:
    enum copyState : uint8_t { held, zero, inDevice };
    copyState state = held;
    bool keep = false;
};
