#pragma once
#include "engine/core/simCollectionObject.h"

// An object whose deletion is deferred: release (safeDelete) queues it, and the application
// deletes the queued objects once per update, after the fixed steps.
class simSafeDeleteObject : public simCollectionObject {
public:
    simSafeDeleteObject() = default;
    explicit simSafeDeleteObject(const std::string& collectionName) : simCollectionObject(collectionName) {}
    ~simSafeDeleteObject() override;
    std::string getTypeName() const override { return "simSafeDeleteObject"; }
    void release(const std::string& collectionName, bool anyCollection) override { safeDelete(collectionName, anyCollection); }

    void safeDelete(const std::string& collectionName = std::string(), bool anyCollection = false);
    bool isQueued() const { return queued; }

protected:
    bool queued = false;
};
