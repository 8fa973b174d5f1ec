#pragma once
#include <string>
#include <vector>

#include "engine/core/simResourceParent.h"
#include "engine/core/simCollectionObject.h"

// A loaded, shareable file (texture, font, effect, geometry, animation, particle type, sound):
// cached by file name, alive while a collection holds it, released some time after the last
// holder lets go.
class simResource : public simCollectionObject {
public:
    simResource(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simResource() override;
    std::string getTypeName() const override { return "simResource"; }
    void release(const std::string& collectionName, bool anyCollection) override;
    void joinCollection(const std::string& name) override;

    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    const std::string& getOptions() const { return options; }
    // True when the option word appears anywhere in the options text.
    bool hasOption(const std::string& word) const { return options.find(word) != std::string::npos; }
    const std::vector<std::string>& getHolders() const { return holders; }
    simResourceParent* getParent() const { return parent; }

protected:
    void parentDestroyed(simResourceParent* gone) override {
        if (parent == gone) parent = nullptr;
    }

    std::string name;
    std::string path;
    std::string options;
    std::vector<std::string> holders;
    simResourceParent* parent = nullptr;
};
