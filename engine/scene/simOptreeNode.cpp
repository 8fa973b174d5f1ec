/*
 * Decides from its vertex bounds and its kind whether a range is drawn; an empty range is not.
 */
#include "engine/scene/simOptreeNode.h"

bool simOptreeNode::isDrawable() const {
    return endVertex > 0 && firstVertex < endVertex && kind != 3 && kind != 5;
}
