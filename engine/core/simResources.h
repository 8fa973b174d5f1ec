#pragma once
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "engine/core/simCollection.h"
#include "engine/core/simStopwatch.h"

class simResource;
class simCollection;
class simResourceParent;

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
    // From now on every update collects, whatever the interval: the screens that let go of a
    // whole model or flying site (or of a site's panorama, at another scenery quality) set it,
    // so that nothing released afterwards waits for the interval that every release restarts.
    // Nothing clears it.
    void setCollectEveryUpdate() { collectEveryUpdate = true; }
    void printResources() const;

    // Resource search and loading. Search bases: 0 the program folder's "resources",
    // 1 the settings folder, 2 the program folder, 3 none (the name or folder carries its own).
    static std::string getSearchBase(int searchBase);
    // The full path of the file `name` in the folder or any folder below it, or "NULL".
    static std::string findFile(const std::string& folder, const std::string& name, int searchBase);
    bool loadResource(simResourceParent* parent, const std::string& folder, const std::string& name,
                      const std::string& options, bool reportMissing, bool outermost, int searchBase);
    void loadUnknownResource(simResourceParent* parent, const std::string& path, const std::string& options);
    static void listFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& list,
                           bool recursive, int searchBase);
    static int listFolderContents(const std::string& folder, const std::string& filter, bool recursive,
                                  int searchBase);

    // The resource classes register how a file of their extension is loaded. The loader
    // creates the resource (its simResource constructor caches it and joins the current
    // collection). Only the extensions the cache knows are accepted: "bmp", "dds", "png",
    // "jpg", "tga", "geo", "anm", "prt", "wav", "fx"; false for any other. A later
    // registration replaces an earlier one; an empty function removes it.
    using loaderFunction =
        std::function<void(simResourceParent* parent, const std::string& path, const std::string& options)>;
    static bool registerLoader(const std::string& extension, loaderFunction loader);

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
