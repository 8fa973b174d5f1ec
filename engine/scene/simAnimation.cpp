/*
 * Loads key matrices for the named nodes of a geometry and works out the matrix a node has at a
 * given time. Loading finds the geometry first and then parses the bytes, tying each record to a
 * geometry node by name. Playback takes two steps: applyKeys stores a pair of key pointers in each
 * node, and nodeMatrix later blends that pair. The nodes therefore borrow keys owned here, and the
 * code takes those pointers back before it frees the keys.
 */
#include "engine/scene/simAnimation.h"

#include <cmath>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/scene/simBinaryReader.h"
#include "engine/scene/simGeometry.h"
#include "platform/files/platformFiles.h"

namespace {
// Smallest size of a node in the file: a 128-byte name and three 32-bit values, 140 bytes, with no
// keys. A key takes 68 bytes: its flag and 16 floats.
constexpr uint64_t nodeRecordMinimum = 128 + 4 + 4 + 4;
constexpr uint64_t keyRecordSize = 4 + 16 * 4;
}  // namespace

simAnimation::simAnimation(simResourceParent* p, const std::string& filePath, const std::string& opts)
    : simResource(p, filePath, opts) {
    simLog("[simAnimation-" + filePath);
    std::string bytes;
    bool opened = platformFiles::readFile(filePath, bytes);
    // The geometry has to be known before the bytes are parsed, because readFromMemory looks up
    // nodes in it. The cast also gives null when the resource is of another type.
    if (g_resources) geometry = dynamic_cast<simGeometry*>(g_resources->getResource(opts, false));
    if (geometry)
        geometry->attachAnimation(this);
    else
        reportSeriousError("simAnimation-could not locate geometry-resource (" + opts + ")");
    if (opened)
        readFromMemory(bytes);
    else
        reportSeriousError("simAnimation- file handle not opened (" + filePath + ")");
    simLog("-simAnimation]");
}

simAnimation::~simAnimation() {
    // Nodes keep pointers to the keys of this animation: take them back.
    for (auto& record : nodes) {
        if (!record->node) continue;
        for (auto& key : record->keys) {
            // Only pointers to this animation's own keys are cleared; a node may meanwhile be
            // using keys of another animation.
            if (record->node->currentKey == key.get()) record->node->currentKey = nullptr;
            if (record->node->nextKey == key.get()) record->node->nextKey = nullptr;
        }
    }
    if (geometry) geometry->detachAnimation(this);
}

void simAnimation::forgetNodes() {
    for (auto& record : nodes) record->node = nullptr;
}

void simAnimation::geometryDestroyed() {
    forgetNodes();
    geometry = nullptr;
}

bool simAnimation::readFromMemory(const std::string& bytes) {
    // The keys are freed by the clear below, so the nodes must let go of them first.
    for (auto& record : nodes)
        if (record->node) record->node->currentKey = record->node->nextKey = nullptr;
    nodes.clear();
    simBinaryReader in(bytes);
    frameValue = in.readU32();
    uint32_t nodeCount = in.readU32();
    // Checking the count against the bytes left stops a damaged file from driving a huge loop:
    // 1000 nodes need at least 140000 remaining bytes.
    if (!in.canRead(nodeCount, nodeRecordMinimum)) in.fail();
    for (uint32_t i = 0; i < nodeCount && !in.failed(); ++i) {
        auto record = std::make_unique<simAnimationNode>();
        std::string name = in.readText(128);
        if (in.failed()) break;
        if (geometry) record->node = geometry->findNode(name);
        // A record without a node is still read and kept, so the reader stays in step with the
        // file; applyKeys skips it.
        if (!record->node) reportSeriousError("error: heirachyNode not found inside animationNode (" + name + ")");
        record->value0 = in.readU32();
        record->value1 = in.readU32();
        uint32_t keyCount = in.readU32();
        if (!in.canRead(keyCount, keyRecordSize)) {
            in.fail();
            break;
        }
        for (uint32_t k = 0; k < keyCount; ++k) {
            auto key = std::make_unique<simAnimationKey>();
            key->disabled = in.readU32();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) key->matrix.m[r][c] = in.readF32();
            record->keys.push_back(std::move(key));
        }
        record->keyCount = keyCount;
        nodes.push_back(std::move(record));
    }
    if (in.failed()) {
        simLog(utils::format("simAnimation: damaged file at byte %zu of %zu\n", in.getPosition(), bytes.size()));
        // Records read before the damage are dropped too. No node points at their keys yet, since
        // only applyKeys hands those out.
        nodes.clear();
        reportSeriousError("simAnimation- file handle not opened (" + path + ")");
        return false;
    }
    return true;
}

void simAnimation::applyKeys(double time) {
    if (!std::isfinite(time) || time < 0) time = 0;
    double whole = std::floor(time);
    for (auto& record : nodes) {
        if (!record->node || record->keys.empty()) continue;
        size_t n = record->keys.size();
        // The remainder is taken in double, so a very large time is reduced before it becomes an
        // index. With 4 keys, time 5.25 gives keys 1 and 2, and time 3.5 gives keys 3 and 0. A
        // single key is paired with itself.
        size_t current = static_cast<size_t>(std::fmod(whole, static_cast<double>(n)));
        record->node->currentKey = record->keys[current].get();
        record->node->nextKey = record->keys[(current + 1) % n].get();
    }
}

bool simAnimation::interpolateMatrices(simMatrix* destination, const simMatrix* current,
                                       const simMatrix* next, float f) {
    if (!destination || !current || !next) {
        reportSeriousError("interpolateMatrices - invalid params");
        return false;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination->m[r][c] = (1.0f - f) * current->m[r][c] + f * next->m[r][c];
    return true;
}

simMatrix simAnimation::nodeMatrix(const simHeirachyNode& node, const simMatrix& parentMatrix,
                                           double time) {
    if (!node.currentKey || !node.nextKey || node.currentKey->disabled != 0 || node.nextKey->disabled != 0)
        return parentMatrix;
    // Expects the time last given to applyKeys, which chose the pair. At 5.25 the fraction is
    // 0.25, so the result is 0.75 of the current key plus 0.25 of the next.
    float f = static_cast<float>(time - std::floor(time));
    simMatrix m;
    interpolateMatrices(&m, &node.currentKey->matrix, &node.nextKey->matrix, f);
    return m * parentMatrix;
}
