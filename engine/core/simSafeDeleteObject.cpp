/*
 * Hands an object to the application for later deletion, once however often it is released, and
 * withdraws it on destruction.
 */
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simCollectionObject.h"

#include "engine/core/simApplication.h"

simSafeDeleteObject::~simSafeDeleteObject() {
    if (g_application) g_application->forgetPendingDelete(this);
}

void simSafeDeleteObject::safeDelete(const std::string& collectionName, bool anyCollection) {
    if (queued) return;
    // Qualified, because the virtual release would call safeDelete again.
    simCollectionObject::release(collectionName, anyCollection);
    if (g_application) g_application->queuePendingDelete(this);
    queued = true;
}
