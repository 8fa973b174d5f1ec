#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simResource.h"
#include "engine/scene/simSceneMath.h"

class simGeometry;
class simHeirachyNode;

// One key of a node's animation: its matrix, and whether it is ignored (disabled non-zero).
struct simAnimationKey {
    simMatrix matrix;
    uint32_t disabled = 0;
};

// The keys of one named node of the animated geometry.
struct simAnimationNode {
    uint32_t value0 = 0;
    uint32_t value1 = 0;
    uint32_t keyCount = 0;
    simHeirachyNode* node = nullptr;  // null when the geometry has no node of that name
    std::vector<std::unique_ptr<simAnimationKey>> keys;
};

// The resource read from an ".anm" file: key matrices for named nodes of one geometry, whose
// resource name is the options text of the load. The animation attaches itself to that
// geometry, which tells it when its nodes go, so either may be deleted first.
class simAnimation : public simResource {
public:
    simAnimation(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simAnimation() override;
    std::string getTypeName() const override { return "simAnimation"; }

    // Reads a whole animation file held in memory; false (and no node records) when it is
    // malformed. The constructor calls it with the file's bytes.
    bool readFromMemory(const std::string& bytes);
    // Sets every found node's current and next key for the time: the key of the whole part
    // of the time and the one after it (both wrapping round the node's keys); drawing then
    // interpolates between them by the fractional part.
    void applyKeys(double time);
    // Element-by-element (1 - f) x current + f x next; a missing matrix is a serious error.
    static bool interpolateMatrices(simMatrix* destination, const simMatrix* current,
                                    const simMatrix* next, float f);
    // The matrix a node is drawn with at the time: its keys interpolated by the fractional part
    // of the time, times the parent matrix; the parent matrix alone when a key is missing or
    // disabled.
    static simMatrix nodeMatrix(const simHeirachyNode& node, const simMatrix& parentMatrix, double time);

    // Called by the geometry when its nodes are deleted (it is read again): every node record
    // lets go of its node.
    void forgetNodes();
    // Called by the geometry from its destructor: the nodes are gone and so is the geometry.
    void geometryDestroyed();

    uint32_t frameValue = 0;
    std::vector<std::unique_ptr<simAnimationNode>> nodes;
    simGeometry* geometry = nullptr;
};
