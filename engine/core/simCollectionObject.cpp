/*
 * Ties an object to its collections from both sides: the object keeps names, while each collection
 * keeps a pointer to the object. Collections are looked up by name at each use, so one that is
 * gone is skipped. The destructor and release both remove the pointer, which keeps a collection
 * from reaching a dead object.
 */
#include "engine/core/simCollectionObject.h"

#include "engine/core/simCollection.h"
#include "engine/core/simResources.h"

simCollectionObject::simCollectionObject() {
    joinCollection(g_resources ? g_resources->getCurrentCollection() : std::string());
}

simCollectionObject::simCollectionObject(const std::string& collectionName) { joinCollection(collectionName); }

simCollectionObject::~simCollectionObject() {
    if (g_resources) {
        for (const auto& n : collectionNames) {
            if (simCollection* c = g_resources->getCollection(n))
                c->members.erase(std::remove(c->members.begin(), c->members.end(), this), c->members.end());
        }
    }
}

void simCollectionObject::joinCollection(const std::string& name) {
    collectionNames.push_back(name);
    if (!g_resources) return;
    simCollection* c = g_resources->getCollection(name);
    // The new collection registers itself in its constructor, so later lookups of this name find
    // it.
    if (!c) c = new simCollection(name);
    c->members.push_back(this);
}

void simCollectionObject::leaveCollection(const std::string& name) {
    if (g_resources) {
        if (simCollection* c = g_resources->getCollection(name))
            c->members.erase(std::remove(c->members.begin(), c->members.end(), this), c->members.end());
    }
    collectionNames.erase(std::remove(collectionNames.begin(), collectionNames.end(), name), collectionNames.end());
}

void simCollectionObject::moveToCollection(const std::string& name) {
    if (g_resources) {
        for (const auto& n : collectionNames) {
            if (simCollection* c = g_resources->getCollection(n))
                c->members.erase(std::remove(c->members.begin(), c->members.end(), this), c->members.end());
        }
    }
    // The qualified call runs this class's version even where a derived class overrides
    // joinCollection.
    simCollectionObject::joinCollection(name);
}

void simCollectionObject::release(const std::string& collectionName, bool anyCollection) {
    // Leaves the collection before the base class handles the release.
    leaveCollection(collectionName);
    simResourceParent::release(collectionName, anyCollection);
}
