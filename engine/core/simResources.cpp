/*
 * Finds loaded resources by name and deletes those that nobody holds any more. Resources enter and
 * leave the buckets from their own constructor and destructor, and queue themselves in
 * pendingRelease when their last holder goes; collectGarbage empties that queue and deletes
 * collections without members. The destructor forces the same steps, and g_resources has to stay
 * set until they are done because the resources' destructors use it.
 */
#include "engine/core/simResources.h"
#include "engine/core/simCollection.h"

#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResource.h"

simResources* g_resources = nullptr;

// Registers the script function loadResource (defined with the resource search).
void simResourcesRegisterLoadResource();

static unsigned bucketOf(const std::string& name) {
    // The cast keeps bytes from 128 up from becoming negative where char is signed: byte 195 gives
    // bucket 195.
    return name.empty() ? 0u : static_cast<unsigned char>(name[0]);
}

simResources::simResources() {
    garbageTimer.reset();
    garbageTimer.start();
    g_resources = this;
    simResourcesRegisterLoadResource();
}

simResources::~simResources() {
    collectGarbage(true);
    if (g_application) g_application->deletePendingObjects();
    for (int b = 0; b < 256; ++b) {
        std::vector<simResource*> copy = buckets[b];
        // Every holder lets go, not only the first: a resource that two collections still hold
        // at shut-down is deleted too instead of outliving the cache.
        for (auto* r : copy)
            while (!r->getHolders().empty()) r->release(std::string(), true);
    }
    if (g_application) g_application->deletePendingObjects();
    collectGarbage(true);
    if (g_application) g_application->deletePendingObjects();
    while (!collections.empty()) delete collections.front();
    g_resources = nullptr;
}

simCollection* simResources::getCollection(const std::string& name) const {
    for (auto* c : collections)
        if (c->name == name) return c;
    return nullptr;
}

simResource* simResources::getResource(const std::string& name, bool heldOnly) const {
    const auto& bucket = buckets[bucketOf(name)];
    for (auto* r : bucket) {
        if (r->getName() != name) continue;
        // A resource waiting in pendingRelease has no holders and is passed over.
        if (heldOnly && r->getHolders().empty()) continue;
        return r;
    }
    return nullptr;
}

void simResources::addResource(simResource* r) { buckets[bucketOf(r->getName())].push_back(r); }

void simResources::removeResource(simResource* r) {
    auto& b = buckets[bucketOf(r->getName())];
    b.erase(std::remove(b.begin(), b.end(), r), b.end());
}

// The collection is looked up afresh on each pass, so no pointer is kept across releaseMembers.
// The emptied collection itself stays until collectGarbage deletes it.
void simResources::destroyCollection(const std::string& name) {
    for (;;) {
        simCollection* c = getCollection(name);
        if (!c || c->members.empty()) return;
        c->releaseMembers();
    }
}

void simResources::collectGarbage(bool forced) {
    if (!(garbageTimer.getElapsed() >= 2000 || forced || collectEveryUpdate)) return;
    garbageTimer.reset();
    garbageTimer.start();
    std::vector<simCollection*> empty;
    for (auto* c : collections)
        if (c->members.empty()) empty.push_back(c);
    for (auto* c : empty) delete c;
    // Each entry is popped before its delete, because the resource's destructor erases from this
    // same list. Testing the list anew each time also takes in resources queued during these
    // deletions.
    while (!pendingRelease.empty()) {
        simResource* r = pendingRelease.front();
        pendingRelease.pop_front();
        delete r;
    }
}

void simResources::printResources() const {
    simLog("Printing resources:\n");
    simLog("  collections:\n");
    for (auto* c : collections) c->outputContents();
}
