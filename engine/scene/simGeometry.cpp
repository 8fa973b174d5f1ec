/*
 * Loads a model from its binary file and rescales it on request. The file is read strictly in
 * order: header, materials, vertices, then the node tree, since layers look up materials and
 * vertex ranges are checked against the vertices already read. Damage found on the way marks the
 * reader as failed or returns false, and readFromMemory then discards everything in one place. The
 * tree owns its nodes, layers and ranges, while nodes and optreeNodes are flat lists of plain
 * pointers into it. Scaling works on bufferVertices and the tree, leaving vertexCopies as read.
 */
#include "engine/scene/simGeometry.h"

#include <algorithm>
#include <cstring>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simAnimation.h"
#include "engine/scene/simBinaryReader.h"
#include "engine/scene/simMaterial.h"
#include "platform/files/platformFiles.h"

namespace {

// Smallest size of each record, used to check every count against what remains of the file.
constexpr uint64_t materialRecordMinimum = 128 + 4 + 12 * 4 + 6 * 4;
// The file's vertex record is 52 bytes: position, normal, three texture pairs, then the ARGB
// colour. The vertex buffer holds the same fields with the colour before the texture pairs.
constexpr uint64_t vertexRecordSize = 13 * 4;
// _fillVertexBuffer copies the vertices as one block, so padding or an added field would break the
// buffer's layout.
static_assert(sizeof(simGeometryVertex) == vertexRecordSize, "a vertex in memory has the file record's fields");
// The vertex buffer's format: position, normal, diffuse colour, three texture pairs.
constexpr uint32_t geometryVertexFormat = 850;
// 228 bytes: name, kind, box, matrix, layer count and child count, for a node with neither layers
// nor children.
constexpr uint64_t geometryNodeRecordMinimum = 128 + 4 + 6 * 4 + 16 * 4 + 4 + 4;
// 42 bytes: box, material index, flag bytes and range count, for a layer without ranges.
constexpr uint64_t layerRecordMinimum = 6 * 4 + 4 + 10 + 4;
// 32 bytes, always the full size: box, first vertex and end vertex.
constexpr uint64_t rangeRecordSize = 6 * 4 + 4 + 4;
constexpr uint64_t textureNameSize = 512;
// Deeper node trees than this are taken as a damaged file (no model nests nodes this deep).
constexpr int maximumNodeDepth = 1000;

void readBox(simBinaryReader& in, simBoundingBox& box) {
    float v[6];
    for (float& f : v) f = in.readF32();
    box.set(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void readColour(simBinaryReader& in, float* rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = in.readF32();
}

}  // namespace

// Called after each material record is read and stored; returning false stops the load. When it is
// not set, the records are just kept.
std::function<bool(simGeometry&, simMaterialRecord&)> simGeometry::onMaterialRead;

// A file that cannot be read is reported and leaves an empty geometry behind; the constructor does
// not throw for it, so callers have to look at the contents.
simGeometry::simGeometry(simResourceParent* p, const std::string& filePath, const std::string& opts)
    : simResource(p, filePath, opts) {
    std::string bytes;
    if (!platformFiles::readFile(filePath, bytes)) {
        reportSeriousError("simGeometry- file handle not opened (" + filePath + ")");
        return;
    }
    readFromMemory(bytes);
}

// _clear comes first, so animations drop their node pointers before the nodes are freed. The loop
// walks the animations list, so geometryDestroyed must not call detachAnimation on this object.
simGeometry::~simGeometry() {
    _clear();
    for (simAnimation* a : animations) a->geometryDestroyed();
    animations.clear();
}

// Null and already attached animations are ignored, so each one is notified once. The pointers are
// not owned.
void simGeometry::attachAnimation(simAnimation* animation) {
    if (animation && std::find(animations.begin(), animations.end(), animation) == animations.end())
        animations.push_back(animation);
}

void simGeometry::detachAnimation(simAnimation* animation) {
    animations.erase(std::remove(animations.begin(), animations.end(), animation), animations.end());
}

// Animations are told before anything is freed, because they may point at nodes. Clearing
// rootNodes destroys the whole tree, which leaves the pointers in nodes and optreeNodes dangling
// until the next lines empty them. Attached animations stay attached, so a geometry can be read
// again.
void simGeometry::_clear() {
    for (simAnimation* a : animations) a->forgetNodes();
    rootNodes.clear();
    nodes.clear();
    optreeNodes.clear();
    materials.clear();
    vertexCopies.clear();
    bufferVertices.clear();
    delete vertexBuffer;
    vertexBuffer = nullptr;
    triangleCount = 0;
}

// Returns true only for a complete read. Damage clears the object again, but a stop requested by
// onMaterialRead returns false with the materials read so far still in place.
bool simGeometry::readFromMemory(const std::string& bytes) {
    _clear();
    managedBuffer = hasOption("managedResourcePool");
    sortNodeHeight = hasOption("sortNodeHeight");
    // Compares the whole option text, so this takes effect only when it is the sole option. It
    // must be settled before _readVertices creates the buffer.
    if (options == "forceDynamic") staticHint = false;
    // The vertices arrive unscaled, and setScale works out its ratio from this value, so a
    // repeated read has to start at 1 again.
    scale = 1.0;
    baseMatrix = simMatrix();

    simBinaryReader in(bytes);
    in.readU32();  // version, not kept
    header1 = in.readU32();
    header2 = in.readU32();
    // Provisional: _readVertices replaces it with the number of triangles it really read.
    triangleCount = in.readU32();
    headerFlag = in.readU8();
    readBox(in, bounds);

    bool stopped = false;
    bool ok = !in.failed() && _readMaterials(in, stopped);
    if (ok && stopped) return false;  // a texture was missing: the failure is already reported
    ok = ok && _readVertices(in);

    if (ok) {
        uint32_t rootCount = in.readU32();
        // Checked before the loop, so a damaged count cannot start a huge read: 2 roots need at
        // least 456 bytes.
        if (!in.canRead(rootCount, geometryNodeRecordMinimum)) in.fail();
        for (uint32_t i = 0; i < rootCount && !in.failed(); ++i) {
            auto node = _readNode(in, nullptr, 0);
            if (node) rootNodes.push_back(std::move(node));
        }
        ok = !in.failed();
    }
    if (!ok) {
        // Logged before _clear, along with the byte position where reading gave up. _clear also
        // frees a vertex buffer that was created before the damage was met.
        simLog(utils::format("simGeometry: damaged file at byte %zu of %zu\n", in.getPosition(), bytes.size()));
        _clear();
        reportSeriousError("simGeometry- file handle not opened (" + path + ")");
        return false;
    }

    // Sorting must come before numbering, since indexes follow the final order. The children were
    // already sorted in _readNode.
    if (sortNodeHeight) _sortByHeight(rootNodes);
    nodes.clear();
    for (auto& root : rootNodes) _numberNodes(root.get());

    if (g_application) g_application->setStatus(true, "success");
    return true;
}

// There are two ways to end early: false means damaged data, while true with stopped set means the
// callback refused a material.
bool simGeometry::_readMaterials(simBinaryReader& in, bool& stopped) {
    uint32_t count = in.readU32();
    if (!in.canRead(count, materialRecordMinimum)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<simMaterialRecord>();
        record->name = in.readText(128);
        uint32_t textureCount = in.readU32();
        if (!in.canRead(textureCount, textureNameSize)) return false;
        for (uint32_t t = 0; t < textureCount; ++t) record->textureNames.push_back(in.readText(textureNameSize));
        readColour(in, record->diffuse);
        readColour(in, record->emissive);
        readColour(in, record->ambient);
        readColour(in, record->specular);
        record->incandescence = in.readF32();
        record->transparency = in.readF32();
        record->glow = in.readF32();
        record->specularRolloff = in.readF32();
        record->eccentricity = in.readF32();
        record->reflectivity = in.readF32();
        // One check covers all the reads of the record, so a cut-off record is never stored.
        if (in.failed()) return false;
        materials.push_back(std::move(record));
        // The record is stored first, so the callback already finds it as the last entry in the
        // geometry's materials.
        if (onMaterialRead && !onMaterialRead(*this, *materials.back())) {
            stopped = true;
            return true;
        }
    }
    return true;
}

// Reads the vertices and, when there is a renderer, makes the vertex buffer. Without one the
// vertices are still kept in memory, so bounds, ranges and scaling work the same.
bool simGeometry::_readVertices(simBinaryReader& in) {
    uint32_t count = in.readU32();
    // Only whole triangles are read; left-over vertices stay unread.
    uint32_t used = count / 3 * 3;
    if (in.failed() || !in.canRead(used, vertexRecordSize)) return false;
    vertexCopies.reserve(used);
    for (uint32_t i = 0; i < used; ++i) {
        simGeometryVertex v;
        v.x = in.readF32();
        v.y = in.readF32();
        v.z = in.readF32();
        v.nx = in.readF32();
        v.ny = in.readF32();
        v.nz = in.readF32();
        v.u0 = in.readF32();
        v.v0 = in.readF32();
        v.u1 = in.readF32();
        v.v1 = in.readF32();
        v.u2 = in.readF32();
        v.v2 = in.readF32();
        v.colour = in.readU32();
        vertexCopies.push_back(v);
        // The box from the header can only grow here, so it ends up holding each vertex even if
        // the file's box was too small.
        bounds.addPoint({v.x, v.y, v.z});
    }
    // bufferVertices is the copy that setScale changes and the vertex buffer receives;
    // vertexCopies keeps the values from the file.
    bufferVertices = vertexCopies;
    triangleCount = count / 3;
    if (in.failed()) return false;
    if (!bufferVertices.empty() && g_graphics && g_graphics->renderer) {
        vertexBuffer = new simVertexBuffer(static_cast<int>(bufferVertices.size()), sizeof(simGeometryVertex),
                                           geometryVertexFormat, true, staticHint, managedBuffer);
        _fillVertexBuffer();
    }
    return true;
}

// Uploads the whole of bufferVertices, whose length must still be the one the buffer was created
// with. Without a buffer it does nothing, which lets setScale call it unconditionally.
void simGeometry::_fillVertexBuffer() {
    if (!vertexBuffer) return;
    void* data = vertexBuffer->lock(2, 0, -1);
    if (data) std::memcpy(data, bufferVertices.data(), bufferVertices.size() * sizeof(simGeometryVertex));
    vertexBuffer->unlock();
}


// Reads one node, its layers and then its children, recursively. A failure at any depth returns
// null, and the partly built branch is freed as the owning pointers unwind. The parent pointer
// stays valid because moving a unique_ptr does not move the node.
std::unique_ptr<simHeirachyNode> simGeometry::_readNode(simBinaryReader& in, simHeirachyNode* parent, int depth) {
    // Roots are at depth 0, so 1000 levels are accepted and the next one fails. The limit keeps
    // damaged data from exhausting the stack.
    if (depth >= maximumNodeDepth) {
        in.fail();
        return nullptr;
    }
    auto node = std::make_unique<simHeirachyNode>();
    node->geometry = this;
    node->parent = parent;
    node->name = in.readText(128);
    node->kind = simHeirachyNode::kindFromName(node->name, in.readU32());
    readBox(in, node->bounds);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) node->localMatrix.m[r][c] = in.readF32();

    uint32_t layerCount = in.readU32();
    if (!in.canRead(layerCount, layerRecordMinimum)) in.fail();
    for (uint32_t i = 0; i < layerCount && !in.failed(); ++i) {
        auto layer = std::make_unique<simTextureLayer>();
        if (_readLayer(in, node.get(), *layer)) node->layers.push_back(std::move(layer));
    }

    uint32_t childCount = in.readU32();
    if (!in.canRead(childCount, geometryNodeRecordMinimum)) in.fail();
    if (in.failed()) return nullptr;

    // Must be done before the children are read, as they multiply by it. Local comes first: a
    // child offset of (1, 0, 0) under an unrotated parent at (0, 5, 0) lands at (1, 5, 0).
    node->combinedMatrix = parent ? node->localMatrix * parent->combinedMatrix : node->localMatrix;
    node->inverseCombinedMatrix = sceneMath::inverseOrIdentity(node->combinedMatrix);
    // These two translations move the centre of the node's box to the origin and back.
    const simVector3& c = node->bounds.centre;
    node->toCentre = simMatrixTranslation(-c.x, -c.y, -c.z);
    node->fromCentre = simMatrixTranslation(c.x, c.y, c.z);

    for (uint32_t i = 0; i < childCount && !in.failed(); ++i) {
        auto child = _readNode(in, node.get(), depth + 1);
        if (child) node->children.push_back(std::move(child));
    }
    if (in.failed()) return nullptr;
    if (sortNodeHeight) _sortByHeight(node->children);
    return node;
}

// Fills a layer that the caller has already put on the heap, because each range keeps its address.
bool simGeometry::_readLayer(simBinaryReader& in, simHeirachyNode* node, simTextureLayer& layer) {
    layer.node = node;
    layer.geometry = this;
    layer.kind = node->kind;
    readBox(in, layer.bounds);
    layer.materialIndex = in.readU32();
    layer.material = getMaterial(static_cast<int>(layer.materialIndex));
    // An index past the materials is not treated as damage: the layer is kept with a null
    // material, so users of a layer must allow for that.
    if (layer.materialIndex >= materials.size()) layer.material = nullptr;
    in.readBytes(layer.layerFlags, sizeof(layer.layerFlags));
    uint32_t rangeCount = in.readU32();
    if (!in.canRead(rangeCount, rangeRecordSize)) {
        in.fail();
        return false;
    }
    for (uint32_t i = 0; i < rangeCount; ++i) {
        auto range = std::make_unique<simOptreeNode>();
        readBox(in, range->bounds);
        range->firstVertex = in.readU32();
        // The end is exclusive: 3 to 9 is six vertices. The check below subtracts as signed 64-bit
        // numbers, so a reversed pair such as 5 to 3 gives -2 and is dropped instead of wrapping
        // to a huge length. As the start is then below the end, only the end needs checking
        // against the vertices.
        range->endVertex = in.readU32();
        range->name = node->name;
        range->kind = node->kind;
        range->layer = &layer;
        if (in.failed()) return false;
        // A range without vertices is discarded.
        if (static_cast<int64_t>(range->endVertex) - static_cast<int64_t>(range->firstVertex) < 1) continue;
        // A range must lie inside the vertices read; one that reaches beyond them would draw
        // from outside the vertex buffer.
        if (range->endVertex > vertexCopies.size()) {
            in.fail();
            return false;
        }
        // A plain pointer, owned by the layer. If a later range fails, the layer is freed with
        // this entry still listed, and the _clear in readFromMemory removes it.
        optreeNodes.push_back(range.get());
        layer.ranges.push_back(std::move(range));
    }
    return !in.failed();
}

// Orders siblings by the top of their boxes, lowest first: 5, 2, 3 becomes 2, 3, 5. The comparison
// must stay strict, since swapping equal heights would keep the loop running forever.
void simGeometry::_sortByHeight(std::vector<std::unique_ptr<simHeirachyNode>>& list) {
    // Neighbour swaps until no pair is out of order: equal heights keep their order.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i]->bounds.max.y > list[i + 1]->bounds.max.y) {
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
    }
}

// Numbers a node before its children, so a root with children A and B, where A has a child A1,
// gives root 0, A 1, A1 2, B 3. The index is the position in nodes, which getNode relies on.
void simGeometry::_numberNodes(simHeirachyNode* node) {
    node->index = static_cast<int>(nodes.size());
    nodes.push_back(node);
    for (auto& child : node->children) _numberNodes(child.get());
}

simHeirachyNode* simGeometry::getNode(int i) const {
    if (i < 0 || i >= static_cast<int>(nodes.size())) return nullptr;
    return nodes[i];
}

// Searches the roots in their stored order and returns the first match, so with duplicate names
// the order, and therefore height sorting, decides which node is found.
simHeirachyNode* simGeometry::findNode(const std::string& searchName) const {
    for (auto& root : rootNodes)
        if (simHeirachyNode* found = root->findNode(searchName)) return found;
    return nullptr;
}

simMaterialRecord* simGeometry::getMaterial(int i) const {
    if (i < 0 || i >= static_cast<int>(materials.size())) return nullptr;
    return materials[i].get();
}

// Changes only texture slot 0 of drawing materials whose current texture has the old name. The
// names in the material records are left as read.
void simGeometry::replaceTexture(const std::string& oldName, const std::string& newName) {
    const simTextureBinding* replacement = nullptr;
    bool lookedUp = false;
    for (auto& record : materials) {
        simMaterial* material = record ? record->drawing.get() : nullptr;
        if (!material) continue;
        auto* first = dynamic_cast<const simResource*>(material->getTexture(0));
        if (!first || first->getName() != oldName) continue;
        // The lookup waits for the first match and runs at most once. It needs its own flag
        // because null is a possible result; in that case the matching materials are given a null
        // texture.
        if (!lookedUp) {
            replacement = simMaterial::findTexture ? simMaterial::findTexture(newName) : nullptr;
            lookedUp = true;
        }
        material->setTexture(replacement, 0);
    }
}

// The new scale is absolute, measured against the file's size, but it is applied as a ratio to the
// current one: from 2 to 3 the ratio is 1.5, and a coordinate read as 2 goes from 4 to 6. Zero
// must not be passed, since the next call would divide by it. Normals keep their values.
void simGeometry::setScale(double newScale) {
    if (newScale == scale) return;
    double ratio = newScale / scale;
    for (auto& v : bufferVertices) {
        v.x = static_cast<float>(v.x * ratio);
        v.y = static_cast<float>(v.y * ratio);
        v.z = static_cast<float>(v.z * ratio);
    }
    _fillVertexBuffer();
    bounds.scale(ratio);
    for (auto& root : rootNodes) _scaleNode(root.get(), ratio);
    scale = newScale;
}

// The boxes are scaled before the centre translations are rebuilt from them, and the combined
// matrix is renewed before the children, which multiply by it.
void simGeometry::_scaleNode(simHeirachyNode* node, double ratio) {
    node->bounds.scale(ratio);
    for (auto& layer : node->layers) {
        layer->bounds.scale(ratio);
        for (auto& range : layer->ranges) range->bounds.scale(ratio);
    }
    // The node's pivot (its matrix's translation) is a point of the drawing like the vertices:
    // it moves with them, so that what turns about it (rotors, hinged parts, joint anchors)
    // turns about the same point of the part at every scale. The matrices that derive from it
    // follow (the parent's first: the nodes are scaled from the roots down).
    for (int c = 0; c < 3; ++c) node->localMatrix.m[3][c] = static_cast<float>(node->localMatrix.m[3][c] * ratio);
    // With a ratio of 2, a child at (1, 0, 0) under an unrotated parent at (0, 5, 0) becomes (2,
    // 0, 0) under (0, 10, 0), and combines to (2, 10, 0). Only translations are scaled, so the
    // rotation part is unchanged.
    node->combinedMatrix = node->parent ? node->localMatrix * node->parent->combinedMatrix : node->localMatrix;
    node->inverseCombinedMatrix = sceneMath::inverseOrIdentity(node->combinedMatrix);
    const simVector3& c = node->bounds.centre;
    node->toCentre = simMatrixTranslation(-c.x, -c.y, -c.z);
    node->fromCentre = simMatrixTranslation(c.x, c.y, c.z);
    for (auto& child : node->children) _scaleNode(child.get(), ratio);
}
