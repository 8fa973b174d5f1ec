/*
 * Adds receivers to the end of the hub's list and removes them on destruction; without a hub both
 * steps are skipped.
 */
#include "engine/core/simInputObject.h"

#include <algorithm>

#include "engine/core/simInput.h"

simInputObject::simInputObject(bool registerObject) {
    if (g_input && registerObject) g_input->inputObjects.push_back(this);
}

simInputObject::~simInputObject() {
    if (!g_input) return;
    auto& list = g_input->inputObjects;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
