/*
 * Looks up and lists nodes of a geometry's tree depth first, and derives a node's kind from tags
 * in its name.
 */
#include "engine/scene/simHeirachyNode.h"

simHeirachyNode* simHeirachyNode::findNode(const std::string& searchName) {
    if (name == searchName) return this;
    for (auto& child : children)
        if (simHeirachyNode* found = child->findNode(searchName)) return found;
    return nullptr;
}

simTextureLayer* simHeirachyNode::getLayer(int i) const {
    if (i < 0 || i >= static_cast<int>(layers.size())) return nullptr;
    return layers[i].get();
}

// The starting node itself isn't added.
void simHeirachyNode::collectNodes(std::vector<simHeirachyNode*>& out, bool recursive) const {
    for (auto& child : children) {
        out.push_back(child.get());
        if (recursive) child->collectNodes(out, true);
    }
}

uint32_t simHeirachyNode::kindFromName(const std::string& nodeName, uint32_t fileKind) {
    // Tags match anywhere in the name and are case-sensitive. A name such as "door__col__helper"
    // ends as kind 5, because the helper test runs last.
    uint32_t k = fileKind;
    if (nodeName.find("__col") != std::string::npos) k = kindCollision;
    if (nodeName.find("__shad") != std::string::npos) k = kindShadowOnly;
    if (nodeName.find("__helper") != std::string::npos) k = kindHelper;
    return k;
}
