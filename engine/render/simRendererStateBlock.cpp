#include "engine/render/simRendererStateBlock.h"

#include <cstring>

#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"

simRendererStateBlock::simRendererStateBlock() {
    simRenderer* r = currentRenderer();
    _open(r ? r->state : nullptr);
}

simRendererStateBlock::simRendererStateBlock(simRendererState* s) { _open(s); }

void simRendererStateBlock::_open(simRendererState* s) {
    state = s;
    if (!state) return;
    for (int id = 0; id < simRendererState::stateCount; ++id) values[id] = state->current[id];
    for (int i = 0; i < 3; ++i) transforms[i] = state->transforms[i];
    outer = state->openBlocks;
    state->openBlocks = this;
}

simRendererStateBlock::~simRendererStateBlock() {
    if (!state) return;
    // Blocks close in the reverse order of opening; one closed out of turn is taken out of
    // the list wherever it stands.
    for (simRendererStateBlock** link = &state->openBlocks; *link; link = &(*link)->outer)
        if (*link == this) {
            *link = outer;
            break;
        }
    // Id 21 is not a state and id 38 only names them all.
    for (int id = 1; id < simRendererState::stateCount; ++id) {
        if (id == 21 || id == simRenderState_all || state->current[id] == values[id]) continue;
        state->setState(id, values[id]);
    }
    // The transforms last: the view-matrix state above sets the view from the camera.
    simRenderer* r = state->renderer;
    if (!r) return;
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&state->transforms[i], &transforms[i], sizeof(simMatrix)) != 0) r->setTransform(i, &transforms[i]);
}

void simRendererStateBlock::forget(uintptr_t value) {
    for (uintptr_t& v : values)
        if (v == value) v = 0;
}
