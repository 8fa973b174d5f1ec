/*
 * Stores the ids and group that rule out contacts; a zero group or ignoredId rules out none.
 */
#include "engine/physics/simDynamicReactionObject.h"

simDynamicReactionObject::simDynamicReactionObject(intptr_t g, int own, int ignored)
    : ownId(own), ignoredId(ignored), group(g) {}
