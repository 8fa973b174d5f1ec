#pragma once
#include <list>
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"

class simResource;
class simCollection;

// The resource cache: the named collections, the current collection, the cached resources
// (256 buckets by the first byte of the name) and the resources waiting for release.
class simResources {
public:
    simResources();
    virtual ~simResources();

    void setCurrentCollection(const std::string& name) { currentCollection = name; }
    const std::string& getCurrentCollection() const { return currentCollection; }
    simCollection* getCollection(const std::string& name) const;
    simResource* getResource(const std::string& name, bool heldOnly) const;
    void addResource(simResource* resource);
    void removeResource(simResource* resource);
    void destroyCollection(const std::string& name);
    void collectGarbage(bool forced);
    void printResources() const;

    int resourceCount = 0;
    std::vector<simCollection*> collections;
    std::string currentCollection;
    std::string savedCollection;
    std::vector<simResource*> buckets[256];
    std::list<simResource*> pendingRelease;
    bool collectEveryUpdate = false;
    simStopwatch garbageTimer;
};

extern simResources* g_resources;
