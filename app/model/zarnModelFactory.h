#pragma once
#include "app/model/zarnModelInfo.h"

class zarnObject;

// Creates the models of the player slots: constructs a model, loads it, and deletes it again
// when it does not load. A selection that failed in a slot is not tried again in that slot
// until forgetFailure (a new choice of the pilot), so that a default model that cannot load is
// not reloaded every frame and its error is shown once.
class zarnModelFactory {
public:
    // The loaded model, or none; result (when given) receives the load result, or -1 when the
    // selection was not tried again.
    zarnObject* createModel(const zarnModelInfo& info, int* result = nullptr);
    void forgetFailure(int slot);
    // A selection that loaded in the slot but whose model cannot fly (its script lacks what the
    // update needs): not built again there until forgetFailure.
    void noteFailure(int slot, const zarnModelSelection& selection);
    bool hasFailed(int slot) const { return slot >= 0 && slot < 8 && failed[slot].set; }
    // The selection failed in the slot and is not tried again there (createModel answers -1).
    bool refuses(int slot, const zarnModelSelection& selection) const;

private:
    struct failure {
        bool set = false;
        zarnModelSelection selection;
    };
    failure failed[8];
};
