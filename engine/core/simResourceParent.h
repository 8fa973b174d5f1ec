#pragma once
#include <string>
#include <vector>

// Root of the engine's object tree: keeps its child objects (not owned) and passes a release
// request on to them.
class simResourceParent {
public:
    simResourceParent() = default;
    // Leaves the children lists of every parent that still holds this object and tells the
    // children that this parent is gone, so no list keeps a pointer to a deleted object.
    virtual ~simResourceParent();
    simResourceParent(const simResourceParent&) = delete;
    simResourceParent& operator=(const simResourceParent&) = delete;
    virtual std::string getTypeName() const { return "simResourceParent"; }
    // Called with a collection's name when that collection is destroyed, and with an empty
    // name and anyCollection set when the cache itself is destroyed.
    virtual void release(const std::string& collectionName, bool anyCollection);

    void addChild(simResourceParent* child);
    void removeChild(simResourceParent* child);
    const std::vector<simResourceParent*>& getChildren() const { return children; }

protected:
    // Called on a child when one of its parents is being destroyed.
    virtual void parentDestroyed(simResourceParent*) {}

    std::vector<simResourceParent*> children;

private:
    // The objects whose children lists hold this object (once per entry there).
    std::vector<simResourceParent*> parents;
};
