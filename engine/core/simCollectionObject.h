#pragma once
#include <string>
#include <vector>

#include "engine/core/simResourceParent.h"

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
