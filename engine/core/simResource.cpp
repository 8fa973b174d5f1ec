/*
 * Ties a loaded file to the cache and tracks its users by collection name. Construction records
 * the first holder and enters the resource in the cache; joinCollection adds holders and release
 * removes them one at a time. When the last one goes, the resource is queued in pendingRelease,
 * where simResources::collectGarbage deletes it unless a new holder joins first.
 */
#include "engine/core/simResource.h"
#include "engine/core/simCollectionObject.h"

#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"

simResource::simResource(simResourceParent* p, const std::string& filePath, const std::string& opts)
    : simCollectionObject() {
    holders.push_back(g_resources ? g_resources->getCurrentCollection() : std::string());
    // Set before addResource, which picks the bucket from the name.
    name = utils::getFileName(filePath);
    path = filePath;
    options = opts;
    parent = p;
    if (parent) parent->addChild(this);
    if (g_resources && !name.empty()) g_resources->addResource(this);
    if (g_application) g_application->updateLoadingProgress(0, false);
    if (g_resources) g_resources->resourceCount++;
}

simResource::~simResource() {
    simLog("releasing resource: " + name + "...");
    if (g_resources) {
        if (!name.empty()) g_resources->removeResource(this);
        g_resources->resourceCount--;
        // An entry left in the queue would make collectGarbage delete this object a second time.
        auto& pending = g_resources->pendingRelease;
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
    simLog("done\n");
}

void simResource::joinCollection(const std::string& collectionName) {
    simCollectionObject::joinCollection(collectionName);
    for (auto* c : children)
        if (auto* r = dynamic_cast<simCollectionObject*>(c)) r->joinCollection(collectionName);
    if (holders.empty() && g_resources) {
        auto& pending = g_resources->pendingRelease;
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
    // Duplicates are kept: a collection that joins twice has to release twice.
    holders.push_back(collectionName);
}

void simResource::release(const std::string& collectionName, bool anyCollection) {
    simCollectionObject::release(collectionName, anyCollection);
    size_t before = holders.size();
    if (anyCollection) {
        if (!holders.empty()) holders.erase(holders.begin());
    } else {
        auto it = std::find(holders.begin(), holders.end(), collectionName);
        if (it != holders.end()) holders.erase(it);
    }
    // True just on the step from one holder to none, so a further release cannot queue the
    // resource twice.
    if (before == 1 && holders.empty() && g_resources) {
        g_resources->pendingRelease.push_back(this);
        g_resources->garbageTimer.reset();
        g_resources->garbageTimer.start();
    }
}
