#include "engine/core/simResourceParent.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"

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
        c->parents.erase(std::remove(c->parents.begin(), c->parents.end(), this), c->parents.end());
        c->parentDestroyed(this);
    }
}

void simResourceParent::addChild(simResourceParent* child) {
    if (!child) return;
    children.push_back(child);
    child->parents.push_back(this);
}

void simResourceParent::removeChild(simResourceParent* child) {
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    if (child) child->parents.erase(std::remove(child->parents.begin(), child->parents.end(), this), child->parents.end());
}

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
    simCollectionObject::joinCollection(name);
}

void simCollectionObject::release(const std::string& collectionName, bool anyCollection) {
    leaveCollection(collectionName);
    simResourceParent::release(collectionName, anyCollection);
}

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
    std::vector<simCollectionObject*> copy = members;
    members.clear();
    for (auto* m : copy) m->release(name, false);
}

void simCollection::outputContents() const {
    simLog("simCollection::outputContents: " + name + "\n");
    for (auto* m : members) simLog("   " + m->getTypeName() + "\n");
}
