/*
 * Keeps an object's leaves and node records, and lists the object in the scene for as long as it
 * lives. The object owns its leaves: they enter its list from their constructor and are deleted
 * with it.
 */
#include "engine/scene/simSceneObject.h"

#include <algorithm>

#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"

simSceneObject::simSceneObject() {
    if (g_scene) g_scene->objects.push_back(this);
}

simSceneObject::~simSceneObject() {
    if (g_scene) {
        auto& list = g_scene->objects;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    std::vector<simSceneLeaf*> own;
    // Emptying the list and clearing each owner keeps the leaf destructors from erasing in the
    // vector being walked.
    own.swap(leaves);
    for (simSceneLeaf* leaf : own) {
        leaf->owner = nullptr;
        delete leaf;
    }
}

// An id of 0 or the current one only sets the flag. From a current id of 0, marking 5 gives
// previous 5 and current 5; marking 7 then gives previous 5 and current 7.
void simSceneObject::markChanged(int id) {
    changed = true;
    if (id != 0 && id != currentId) {
        previousId = currentId != 0 ? currentId : id;
        currentId = id;
    }
}

simSceneLeaf* simSceneObject::findLeaf(const std::string& name) const {
    for (simSceneLeaf* leaf : leaves)
        if (leaf->name == name) return leaf;
    return nullptr;
}

void simSceneObject::findLeaves(const std::string& name, std::vector<simSceneLeaf*>& out) const {
    for (simSceneLeaf* leaf : leaves)
        if (leaf->name == name) out.push_back(leaf);
}

simSceneLeaf* simSceneObject::findLeafByRenderable(const simSceneLeafRenderable* renderable) const {
    for (simSceneLeaf* leaf : leaves)
        if (leaf->renderable == renderable) return leaf;
    return nullptr;
}

void simSceneObject::setNodeCount(int count) {
    if (count < 0) count = 0;
    // Assigning replaces the existing entries too, so earlier matrices and records are lost even
    // if the count stays the same.
    nodeMatrices.assign(count, simMatrix());
    nodeRecords.assign(count, nodeRecord());
    for (auto& r : nodeRecords) {
        r.colour.red = r.colour.green = r.colour.blue = 0;
        r.colour.alpha = 255;
    }
}
