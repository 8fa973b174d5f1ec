#pragma once
#include <cstdint>

#include "engine/render/simRendererState.h"
#include "platform/gfx/math/simMatrix.h"

// A piece of drawing that sets renderer states for itself and leaves the frame as it found
// it: the block takes the value of every state id and the world, view and projection
// transforms when it opens, and puts back, when it closes, each one the drawing changed (not
// forced: the cache skips the ids that are unchanged). Blocks nest; an object the state cache
// forgets while a block is open (a buffer being deleted) is forgotten by the block too.
class simRendererStateBlock {
public:
    // The current renderer's state cache; with none the block does nothing.
    simRendererStateBlock();
    explicit simRendererStateBlock(simRendererState* state);
    ~simRendererStateBlock();
    simRendererStateBlock(const simRendererStateBlock&) = delete;
    simRendererStateBlock& operator=(const simRendererStateBlock&) = delete;

    // Called by the state cache's forget for every open block.
    void forget(uintptr_t value);

    simRendererStateBlock* outer = nullptr;

private:
    void _open(simRendererState* state);

    simRendererState* state = nullptr;
    uintptr_t values[simRendererState::stateCount] = {};
    simMatrix transforms[3];
};
