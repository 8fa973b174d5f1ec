#pragma once
#include <string>
#include <vector>

class simCollectionObject;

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
