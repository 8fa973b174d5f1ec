/*
 * Keeps the links between parents and children matched in both directions. Each addChild writes
 * one entry on either side, and removeChild and the destructor clear both sides; release travels
 * down through the children.
 */
#include "engine/core/simResourceParent.h"

#include <algorithm>


void simResourceParent::release(const std::string& collectionName, bool anyCollection) {
    // A child's release may change this list (a safe-deleted child leaves its parent); walk a copy.
    std::vector<simResourceParent*> copy = children;
    for (auto* c : copy)
        if (c) c->release(collectionName, anyCollection);
}

simResourceParent::~simResourceParent() {
    std::vector<simResourceParent*> holding = parents;
    for (auto* p : holding)
        p->children.erase(std::remove(p->children.begin(), p->children.end(), this), p->children.end());
    parents.clear();
    std::vector<simResourceParent*> held = children;
    children.clear();
    for (auto* c : held) {
        // Unlinked first, so the child no longer lists this object when parentDestroyed runs.
        c->parents.erase(std::remove(c->parents.begin(), c->parents.end(), this), c->parents.end());
        c->parentDestroyed(this);
    }
}

void simResourceParent::addChild(simResourceParent* child) {
    if (!child) return;
    children.push_back(child);
    child->parents.push_back(this);
}

// Removes every entry for the child, so one call undoes two addChild calls with the same child.
void simResourceParent::removeChild(simResourceParent* child) {
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    if (child) child->parents.erase(std::remove(child->parents.begin(), child->parents.end(), this), child->parents.end());
}
