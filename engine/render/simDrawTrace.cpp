/*
 * Both functions work on the installed trace and return at once without one; add stamps each item
 * with the owner and object last given to setOwner, so a drawer names itself first.
 */
#include "engine/render/simDrawTrace.h"

simDrawTrace* simDrawTrace::current = nullptr;

std::string simDrawTrace::setOwner(const std::string& owner, const void* object) {
    if (!current) return std::string();
    std::string previous = current->owner;
    current->owner = owner;
    current->object = object;
    return previous;
}

void simDrawTrace::add(kind what, const std::string& content, float x0, float y0, float x1, float y1) {
    if (!current) return;
    item i;
    i.what = what;
    i.owner = current->owner;
    i.object = current->object;
    i.content = content;
    i.x0 = x0;
    i.y0 = y0;
    i.x1 = x1;
    i.y1 = y1;
    current->items.push_back(std::move(i));
}
