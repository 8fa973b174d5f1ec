/*
 * Groups objects under a name; a collection enters itself in the resource manager's list when
 * constructed and takes itself out when destroyed.
 */
#include "engine/core/simCollection.h"

#include <algorithm>

#include "engine/core/simCollectionObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"

simCollection::simCollection(const std::string& n) : name(n) {
    if (g_resources) g_resources->collections.push_back(this);
}

simCollection::~simCollection() {
    if (g_resources) {
        auto& list = g_resources->collections;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void simCollection::releaseMembers() {
    // Works on a copy, since each release calls leaveCollection, which would erase from the list
    // being walked.
    std::vector<simCollectionObject*> copy = members;
    members.clear();
    for (auto* m : copy) m->release(name, false);
}

void simCollection::outputContents() const {
    simLog("simCollection::outputContents: " + name + "\n");
    for (auto* m : members) simLog("   " + m->getTypeName() + "\n");
}
