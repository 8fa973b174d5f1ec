#pragma once
#include <string>
#include <vector>

// Root of the engine's object tree: keeps its child objects (not owned) and passes a release
// request on to them.
class simResourceParent {
public:
    simResourceParent() = default;
    virtual ~simResourceParent() = default;
    virtual std::string getTypeName() const { return "simResourceParent"; }
    // Called with a collection's name when that collection is destroyed, and with an empty
    // name and anyCollection set when the cache itself is destroyed.
    virtual void release(const std::string& collectionName, bool anyCollection);

    void addChild(simResourceParent* child) { children.push_back(child); }
    void removeChild(simResourceParent* child);
    const std::vector<simResourceParent*>& getChildren() const { return children; }

protected:
    std::vector<simResourceParent*> children;
};

// An object that belongs to named collections; destroying a collection releases its members.
class simCollectionObject : public simResourceParent {
public:
    simCollectionObject();                                // joins the current collection
    explicit simCollectionObject(const std::string& collectionName);
    ~simCollectionObject() override;
    std::string getTypeName() const override { return "simCollectionObject"; }
    void release(const std::string& collectionName, bool anyCollection) override;

    virtual void joinCollection(const std::string& name);
    void leaveCollection(const std::string& name);
    void moveToCollection(const std::string& name);
    const std::vector<std::string>& getCollectionNames() const { return collectionNames; }

protected:
    std::vector<std::string> collectionNames;
};

// A named group of collection objects, released as a whole. Does not own its members.
class simCollection {
public:
    explicit simCollection(const std::string& name);
    virtual ~simCollection();

    void releaseMembers();
    void outputContents() const;

    std::string name;
    std::vector<simCollectionObject*> members;
};
