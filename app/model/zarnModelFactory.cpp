/*
 * Builds and loads a model unless its selection is the one remembered as failed for that slot.
 * Each slot remembers one failure, so a different failing selection replaces it.
 */
#include "app/model/zarnModelFactory.h"

#include "app/model/zarnObject.h"

namespace {
bool sameSelection(const zarnModelSelection& a, const zarnModelSelection& b) {
    return a.modelName == b.modelName && a.variantName == b.variantName && a.schemeName == b.schemeName;
}
}  // namespace

zarnObject* zarnModelFactory::createModel(const zarnModelInfo& info, int* result) {
    // An index outside 0..7 can still build a model, but its failures are not remembered.
    bool inRange = info.index >= 0 && info.index < 8;
    if (refuses(info.index, info.selection)) {
        if (result) *result = -1;
        return nullptr;
    }
    auto* model = new zarnObject();
    int code = model->load(info);
    if (result) *result = code;
    // Code 0 means loaded, and it clears whatever failure the slot held.
    if (code == 0) {
        if (inRange) failed[info.index].set = false;
        return model;
    }
    delete model;
    if (inRange) failed[info.index] = failure{true, info.selection};
    return nullptr;
}

bool zarnModelFactory::refuses(int slot, const zarnModelSelection& selection) const {
    return slot >= 0 && slot < 8 && failed[slot].set && sameSelection(failed[slot].selection, selection);
}

void zarnModelFactory::forgetFailure(int slot) {
    if (slot >= 0 && slot < 8) failed[slot].set = false;
}

// Has to come after createModel, whose success clears the slot's mark.
void zarnModelFactory::noteFailure(int slot, const zarnModelSelection& selection) {
    if (slot >= 0 && slot < 8) failed[slot] = failure{true, selection};
}
