#include "app/site/vxCollisionSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxCollisionObject_marker.h"
#include "app/site/vxCollisionObject_primitive.h"
#include "app/site/vxCollisionObject_skyline.h"
#include "app/site/vxSiteFileReader.h"
#include "app/site/vxSiteHost.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simIndexBuffer.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTypes.h"

namespace {
// Position, normal, colour and three texture-coordinate pairs.
constexpr uint32_t renderVertexFormat = 850;

simShaderEffect* findEffect(const char* name) {
    return g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource(name, false)) : nullptr;
}

void drawWithEffect(simShaderEffect* effect, simVertexBuffer* buffer, simIndexBuffer* indices = nullptr,
                    const std::vector<std::pair<int, int>>* ranges = nullptr) {
    effect->applyRendererState();
    for (int pass = 0; pass < effect->getPassCount(); ++pass) {
        effect->beginPass(pass);
        if (indices && ranges) {
            for (const auto& range : *ranges) indices->render(*buffer, 4, true, range.second / 3, range.first);
        } else if (indices) {
            indices->render(*buffer, 4, true, indices->getIndexCount() / 3, 0);
        } else {
            buffer->render(4, true, buffer->getVertexCount() / 3, 0);
        }
        effect->endPass();
    }
    effect->end();
}

// Grounds of more triangles than this are cut into tiles (tilesPerSide x tilesPerSide over
// their extent in x and z) that are drawn only when the camera can see them.
constexpr size_t tiledGroundTriangles = 4096;
constexpr int tilesPerSide = 32;

// Orders a triangle list's triangles so that those of each tile (by the centre of the
// triangle in x and z) follow each other, group after group (groupOf: each triangle's group,
// groups in all): order lists the triangles in drawing order, and each tile gets its first
// triangle, count, bounds and group.
void sortIntoTiles(const std::vector<unsigned char>& list, const std::vector<int>& groupOf, int groups,
                   std::vector<uint32_t>& order, std::vector<vxCollisionSet::groundTile>& tiles) {
    constexpr size_t size = vxCollisionSet::vertexSize;
    const size_t triangles = list.size() / (3 * size);
    tiles.clear();
    auto corner = [&](size_t triangle, int k, float out[3]) {
        std::memcpy(out, list.data() + (triangle * 3 + size_t(k)) * size, 3 * sizeof(float));
    };
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            float p[3];
            corner(t, k, p);
            low[0] = std::min(low[0], p[0]);
            high[0] = std::max(high[0], p[0]);
            low[1] = std::min(low[1], p[2]);
            high[1] = std::max(high[1], p[2]);
        }
    const int side = triangles > tiledGroundTriangles ? tilesPerSide : 1;
    std::vector<int> tileOf(triangles, 0);
    std::vector<size_t> counts(size_t(side * side * groups), 0);
    for (size_t t = 0; t < triangles; ++t) {
        float centre[2] = {0, 0};
        for (int k = 0; k < 3; ++k) {
            float p[3];
            corner(t, k, p);
            centre[0] += p[0] / 3;
            centre[1] += p[2] / 3;
        }
        int cell[2];
        for (int a = 0; a < 2; ++a) {
            float extent = high[a] - low[a];
            cell[a] = extent > 0 ? int((centre[a] - low[a]) / extent * float(side)) : 0;
            cell[a] = std::clamp(cell[a], 0, side - 1);
        }
        tileOf[t] = (groupOf[t] * side + cell[1]) * side + cell[0];
        ++counts[size_t(tileOf[t])];
    }
    std::vector<size_t> next(counts.size(), 0);
    for (size_t i = 1; i < counts.size(); ++i) next[i] = next[i - 1] + counts[i - 1];
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) continue;
        vxCollisionSet::groundTile tile;
        tile.firstIndex = int(next[i] * 3);
        tile.indexCount = int(counts[i] * 3);
        tile.group = int(i / size_t(side * side));
        tile.cell = int(i % size_t(side * side));
        tiles.push_back(tile);
    }
    order.resize(triangles);
    for (size_t t = 0; t < triangles; ++t) order[next[size_t(tileOf[t])]++] = uint32_t(t);
    for (auto& tile : tiles) {
        for (int a = 0; a < 3; ++a) {
            tile.low[a] = 1e30f;
            tile.high[a] = -1e30f;
        }
        for (int c = tile.firstIndex; c < tile.firstIndex + tile.indexCount; ++c) {
            float p[3];
            corner(order[size_t(c / 3)], c % 3, p);
            for (int a = 0; a < 3; ++a) {
                tile.low[a] = std::min(tile.low[a], p[a]);
                tile.high[a] = std::max(tile.high[a], p[a]);
            }
        }
    }
}

// The box's eight corners times the row-vector matrix m.
void transformBoxCorners(const simMatrix& m, const float low[3], const float high[3], float out[8][4]) {
    for (int c = 0; c < 8; ++c) {
        const float p[3] = {(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]};
        for (int j = 0; j < 4; ++j) out[c][j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    }
}

// False when the box lies wholly outside one side of the view (left, right, bottom, top, or
// behind the eye) of the row-vector matrix that takes world positions to clip space. The sides
// are widened a little, so that what the pixel offset moves into the view is kept.
bool boxInView(const simMatrix& m, const float low[3], const float high[3]) {
    float clip[8][4];
    transformBoxCorners(m, low, high, clip);
    constexpr float wide = 1.05f;
    auto outside = [&](auto distance) {
        for (const auto& c : clip)
            if (distance(c) >= 0) return false;
        return true;
    };
    if (outside([](const float* c) { return c[3]; })) return false;
    if (outside([&](const float* c) { return wide * c[3] - c[0]; })) return false;
    if (outside([&](const float* c) { return wide * c[3] + c[0]; })) return false;
    if (outside([&](const float* c) { return wide * c[3] - c[1]; })) return false;
    if (outside([&](const float* c) { return wide * c[3] + c[1]; })) return false;
    return true;
}

// The eye of a row-vector view-projection matrix: the point it sees from, where x, y and w are
// all 0. False for a parallel projection (no such point) or a singular matrix.
bool projectionEye(const simMatrix& m, simVector3& eye) {
    simMatrix inverse;
    if (!simMatrixInverse(inverse, m) || inverse.m[2][3] == 0) return false;
    eye = simVector3(inverse.m[2][0] / inverse.m[2][3], inverse.m[2][1] / inverse.m[2][3],
                     inverse.m[2][2] / inverse.m[2][3]);
    return true;
}

}  // namespace

std::vector<vxCollisionSet::tileBlock> vxCollisionSet::blocksOf(const std::vector<groundTile>& tiles) {
    // Blocks of 4 x 4 tiles; a block's key is its group and its place in the group's grid.
    constexpr int blockSide = 4, blocksPerSide = (tilesPerSide + blockSide - 1) / blockSide;
    std::map<int, tileBlock> blocks;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const groundTile& tile = tiles[i];
        const int x = tile.cell % tilesPerSide / blockSide, y = tile.cell / tilesPerSide / blockSide;
        auto [at, made] = blocks.try_emplace((tile.group * blocksPerSide + y) * blocksPerSide + x);
        tileBlock& block = at->second;
        for (int a = 0; a < 3; ++a) {
            block.low[a] = made ? tile.low[a] : std::min(block.low[a], tile.low[a]);
            block.high[a] = made ? tile.high[a] : std::max(block.high[a], tile.high[a]);
        }
        block.tiles.push_back(i);
    }
    std::vector<tileBlock> out;
    for (auto& entry : blocks) out.push_back(std::move(entry.second));
    return out;
}

void vxCollisionSet::findVisibleTiles(const simMatrix& m, std::vector<size_t>& out) const {
    // A block wholly beyond one side of the widened view has all its tiles beyond it, as each
    // tile's box lies within the block's: the tiles found are those the tile-by-tile test finds.
    out.clear();
    for (const tileBlock& block : tileBlocks)
        if (boxInView(m, block.low, block.high))
            for (size_t i : block.tiles)
                if (boxInView(m, groundTiles[i].low, groundTiles[i].high)) out.push_back(i);
    std::sort(out.begin(), out.end());
}

namespace {

// Adds a tile's indices to a list of draws, to the last draw when they follow it.
void addTileRange(std::vector<std::pair<int, int>>& ranges, const vxCollisionSet::groundTile& tile) {
    if (!ranges.empty() && ranges.back().first + ranges.back().second == tile.firstIndex)
        ranges.back().second += tile.indexCount;
    else
        ranges.emplace_back(tile.firstIndex, tile.indexCount);
}

// The distinct vertices of a triangle list taken in the given order of its triangles (byte for
// byte, in order of first use), given as the corner of the list where each first appears, and,
// per corner in that order, the index of its vertex. Corners that share a vertex are then
// transformed once per draw instead of once per triangle; the picture is the same, since the
// same vertices are drawn.
void shareVertices(const std::vector<unsigned char>& list, const std::vector<uint32_t>& order,
                   std::vector<uint32_t>& firstCorners, std::vector<uint32_t>& indices) {
    constexpr size_t size = vxCollisionSet::vertexSize;
    const size_t corners = order.size() * 3;
    firstCorners.clear();
    indices.assign(corners, 0);
    size_t slots = 16;
    while (slots < corners * 2) slots *= 2;
    std::vector<uint32_t> table(slots, UINT32_MAX);  // vertex index or empty
    for (size_t c = 0; c < corners; ++c) {
        const uint32_t listCorner = order[c / 3] * 3 + uint32_t(c % 3);
        const unsigned char* v = list.data() + size_t(listCorner) * size;
        uint64_t hash = 1469598103934665603ull;
        for (size_t k = 0; k < size; ++k) hash = (hash ^ v[k]) * 1099511628211ull;
        size_t slot = size_t(hash ^ (hash >> 29)) & (slots - 1);
        while (table[slot] != UINT32_MAX &&
               std::memcmp(list.data() + size_t(firstCorners[table[slot]]) * size, v, size) != 0)
            slot = (slot + 1) & (slots - 1);
        if (table[slot] == UINT32_MAX) {
            table[slot] = uint32_t(firstCorners.size());
            firstCorners.push_back(listCorner);
        }
        indices[c] = table[slot];
    }
}
}  // namespace

vxCollisionSet::~vxCollisionSet() {
    delete groundBuffer;
    delete groundIndices;
    delete skylineBuffer;
    delete roughnessTexture;
    delete groundMaterial;
    surfaceAreas.clear();
    objects.clear();
}

vxWeather* vxCollisionSet::getWeather() const { return host ? host->getWeather() : nullptr; }

bool vxCollisionSet::read(vxSiteFileReader& r, simResourceParent* textureParent) {
    resourceParent = textureParent;
    int32_t count = 0;
    if (!r.readCount(count, 4)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        if (!r.readInt(kind)) return false;
        std::unique_ptr<vxCollisionObject> object;
        switch (kind) {
            case vxCollisionObject::primitive: object = std::make_unique<vxCollisionObject_primitive>(this); break;
            case vxCollisionObject::heightMap: object = std::make_unique<vxCollisionObject_heightMap>(this); break;
            case vxCollisionObject::area: object = std::make_unique<vxCollisionObject_area>(this); break;
            case vxCollisionObject::marker: object = std::make_unique<vxCollisionObject_marker>(this); break;
            case vxCollisionObject::skyline: object = std::make_unique<vxCollisionObject_skyline>(this); break;
            default: continue;  // nothing more is read for an unknown kind
        }
        vxCollisionObject* o = object.get();
        objects.push_back(std::move(object));
        if (!o->readCommon(r) || !o->readKind(r)) return false;
    }
    if (!r.readBlob(roughnessImage)) return false;
    if (!roughnessImage.empty()) {
        roughnessTexture = new simTexture(textureParent, roughnessTextureName, roughnessImage.data(), roughnessImage.size());
        // The texture's own result decides, not the application's status.
        if (!roughnessTexture->getD3DTexture()) {
            simLog("ERROR (vxCollisionSet::read): the surface-roughness texture could not be created\n");
            delete roughnessTexture;
            roughnessTexture = nullptr;
        }
    }
    // With a renderer the geometry goes into vertex buffers that only the mask pass reads: they
    // are built when it first draws (a program that loads a site and never draws it, a run
    // drawn now and then, does not pay for them). Its effects load now, as the site does.
    // Without a renderer the lists are what the set keeps, and are built now.
    if (currentRenderer()) {
        renderGeometryPending = true;
        size_t groundTriangles = 0, skylineTriangles = 0;
        for (const auto& o : objects) o->countRenderTriangles(groundTriangles, skylineTriangles);
        _loadMaskEffects(skylineTriangles > 0, groundTriangles > 0);
    } else {
        buildRenderGeometry();
    }
    return true;
}

void vxCollisionSet::prepareRenderGeometry() {
    if (renderGeometryPending) buildRenderGeometry();
}

void vxCollisionSet::_loadMaskEffects(bool skyline, bool ground) {
    // The mask pass's effects, for the site's lifetime.
    if (!g_resources) return;
    if (skyline) g_resources->loadResource(resourceParent, "effects", "mask_area.fx", "tech_mask_area", false, true, 0);
    if (ground) g_resources->loadResource(resourceParent, "effects", "blank_area.fx", "tech_blank_area", false, true, 0);
}

vxCollisionObject_area* vxCollisionSet::findSurfaceArea(const simVector3& p) const {
    for (auto* a : surfaceAreas)
        if (a->contains(p)) return a;
    return nullptr;
}

void vxCollisionSet::appendTriangle(unsigned char*& out, const vxTriangle& t) {
    for (int k = 0; k < 3; ++k) {
        float f[6] = {t.position[k].x, t.position[k].y, t.position[k].z, t.normal[k].x, t.normal[k].y, t.normal[k].z};
        std::memcpy(out, f, sizeof(f));
        uint32_t colour = uint32_t(t.colour[k]);
        std::memcpy(out + 24, &colour, 4);
        std::memcpy(out + 28, &t.uv[k][0], 4);
        std::memset(out + 32, 0, vertexSize - 32);  // the texture values after the u stay 0
        out += vertexSize;
    }
}

void vxCollisionSet::buildRenderGeometry() {
    // The effects come with the first build: a read that left the build for the first draw
    // has loaded them already.
    const bool loadEffects = !renderGeometryPending;
    renderGeometryPending = false;
    size_t groundTriangles = 0, skylineTriangles = 0;
    for (const auto& o : objects) o->countRenderTriangles(groundTriangles, skylineTriangles);
    std::vector<unsigned char>().swap(groundVertices);
    std::vector<unsigned char>().swap(skylineVertices);
    delete groundBuffer;
    delete groundIndices;
    delete skylineBuffer;
    groundBuffer = skylineBuffer = nullptr;
    groundIndices = nullptr;
    // The ground's triangle list is sorted into tiles and shared into an indexed buffer below,
    // then freed. The skyline's vertices go straight into its locked vertex buffer (a managed
    // buffer keeps its own copy over a device reset); without a renderer, or when the buffer
    // cannot be locked, into its list, which is then kept.
    if (groundTriangles) groundVertices.resize(groundTriangles * 3 * vertexSize);
    unsigned char* groundCursor = groundVertices.data();
    unsigned char* skylineCursor = nullptr;
    if (skylineTriangles && currentRenderer()) {
        skylineBuffer = new simVertexBuffer(int(skylineTriangles * 3), int(vertexSize), renderVertexFormat, true, true, true);
        skylineCursor = static_cast<unsigned char*>(skylineBuffer->lock(2, 0, -1));
        if (!skylineCursor) {
            delete skylineBuffer;
            skylineBuffer = nullptr;
        }
    }
    if (skylineTriangles && !skylineCursor) {
        skylineVertices.resize(skylineTriangles * 3 * vertexSize);
        skylineCursor = skylineVertices.data();
    }
    // Each height grid's triangles form a group of their own (see groundTile).
    std::vector<int> groupOf;
    groupOf.reserve(groundTriangles);
    groundGrids.clear();
    for (auto& o : objects) {
        const unsigned char* before = groundCursor;
        o->buildRenderGeometry(groundCursor, skylineCursor);
        const size_t added = size_t(groundCursor - before) / (3 * vertexSize);
        int group = 0;
        if (auto* grid = dynamic_cast<const vxCollisionObject_heightMap*>(o.get()); grid && added) {
            groundGrids.push_back(grid);
            group = int(groundGrids.size());
        }
        groupOf.insert(groupOf.end(), added, group);
    }
    if (skylineBuffer) skylineBuffer->unlock();
    if (!currentRenderer()) return;
    auto make = [](const std::vector<unsigned char>& bytes) -> simVertexBuffer* {
        if (bytes.empty()) return nullptr;
        auto* buffer = new simVertexBuffer(int(bytes.size() / vertexSize), int(vertexSize), renderVertexFormat, true, true,
                                           true);
        void* data = buffer->lock(2, 0, -1);
        if (!data) {
            delete buffer;
            return nullptr;
        }
        std::memcpy(data, bytes.data(), bytes.size());
        buffer->unlock();
        return buffer;
    };
    // The ground (a height grid's corners are shared by up to six triangles) is drawn indexed:
    // its distinct vertices go from the list straight into the buffer.
    std::vector<uint32_t> order, firstCorners, indices;
    sortIntoTiles(groundVertices, groupOf, int(groundGrids.size()) + 1, order, groundTiles);
    shareVertices(groundVertices, order, firstCorners, indices);
    std::vector<uint32_t>().swap(order);
    if (!firstCorners.empty()) {
        groundBuffer = new simVertexBuffer(int(firstCorners.size()), int(vertexSize), renderVertexFormat, true, true, true);
        auto* out = static_cast<unsigned char*>(groundBuffer->lock(2, 0, -1));
        if (out) {
            for (uint32_t corner : firstCorners)
                std::memcpy(out, groundVertices.data() + size_t(corner) * vertexSize, vertexSize), out += vertexSize;
            groundBuffer->unlock();
        } else {
            delete groundBuffer;
            groundBuffer = nullptr;
        }
    }
    std::vector<uint32_t>().swap(firstCorners);
    if (groundBuffer) {
        const bool wide = groundBuffer->getVertexCount() > 0xffff;
        groundIndices = new simIndexBuffer(int(indices.size()), wide);
        void* data = groundIndices->lock(0, -1);
        if (data) {
            if (wide) {
                std::memcpy(data, indices.data(), indices.size() * 4);
            } else {
                auto* out = static_cast<uint16_t*>(data);
                for (size_t i = 0; i < indices.size(); ++i) out[i] = uint16_t(indices[i]);
            }
        }
        groundIndices->unlock();
        if (!data) {
            delete groundIndices;
            groundIndices = nullptr;
            delete groundBuffer;
            groundBuffer = make(groundVertices);
            groundTiles.clear();
        }
    }
    tileBlocks = blocksOf(groundTiles);
    // Once the indexed buffer holds the ground, its triangle list is not needed any more.
    if (groundBuffer && groundIndices) std::vector<unsigned char>().swap(groundVertices);
    if (loadEffects) _loadMaskEffects(skylineBuffer != nullptr, groundBuffer != nullptr);
}

void vxCollisionSet::renderMask(const maskView& view) {
    simRenderer* r = currentRenderer();
    if (!r || !r->state) return;
    prepareRenderGeometry();
    simRendererState* s = r->state;
    gfxDevice* device = r->getDevice();
    const simMatrix identity;
    if (skylineBuffer) {
        simShaderEffect* mask = findEffect("mask_area.fx");
        if (!mask) return;
        simMatrix rotation = view.panoramaMatrix;
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0;
        simMatrix inverse;
        if (!simMatrixInverse(inverse, rotation)) inverse = identity;
        mask->setMatrix("g_maskPanoMat",
                        simMatrixMultiply(simMatrixTranslation(0, -view.cameraPosition.y, 0), inverse));
        mask->setVector("g_maskPanoShift", simVector4(view.panoramaMatrix.m[3][0], view.panoramaMatrix.m[3][1],
                                                      view.panoramaMatrix.m[3][2], 0));
        for (int id : {int(simRenderState_depthWrite), int(simRenderState_textureAddressU), int(simRenderState_textureAddressV)})
            s->saveState(id);
        if (device) {
            device->setRenderState(gfxRS::alphaRef, 1);
            device->setRenderState(gfxRS::alphaTestEnable, 1);
        }
        s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::border));
        s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::border));
        s->setState(simRenderState_depthWrite, 1);
        r->setTransform(simTransform_world, &identity);
        drawWithEffect(mask, skylineBuffer);
        if (device) device->setRenderState(gfxRS::alphaRef, 2);
        for (int id : {int(simRenderState_depthWrite), int(simRenderState_textureAddressU), int(simRenderState_textureAddressV)})
            s->restoreState(id);
    }
    if (!groundBuffer) return;
    simShaderEffect* blank = findEffect("blank_area.fx");
    if (!blank) return;
    // The ground tiles the camera can see. A height grid that the eye sees from above is drawn
    // with its lower side culled: that side is never the one seen there.
    const bool tiled = groundIndices && !groundTiles.empty();
    simMatrix viewProjection;
    if (tiled) {
        simMatrix viewMatrix, projection;
        r->getTransform(simTransform_view, viewMatrix);
        r->getTransform(simTransform_projection, projection);
        viewProjection = viewMatrix * projection;
        findVisibleTiles(viewProjection, visibleTiles);
        groupCulls.assign(groundGrids.size() + 1, 0);
        const int away = cullModeFacingAway(viewProjection);
        simVector3 eye;
        if (away && projectionEye(viewProjection, eye)) {
            for (size_t g = 0; g < groundGrids.size(); ++g) {
                const int side = groundGrids[g]->visibleSide(eye);
                groupCulls[g + 1] = side > 0 ? away : side < 0 ? 3 - away : 0;
            }
        }
    }
    s->saveState(simRenderState_backfaceCullMode);
    s->setState(simRenderState_depthWrite, 1);
    r->setTransform(simTransform_world, &identity);
    s->setState(simRenderState_depthFunction, 4);
    s->saveState(simRenderState_blendMode);
    s->setState(simRenderState_blendMode, 2);
    if (tiled) _drawTiles(blank, visibleTiles);
    else drawWithEffect(blank, groundBuffer, groundIndices);
    s->restoreState(simRenderState_blendMode);
    simTexture* white = view.lightingEffect && g_resources
                            ? dynamic_cast<simTexture*>(g_resources->getResource("white.bmp", false))
                            : nullptr;
    if (!white) {
        s->restoreState(simRenderState_backfaceCullMode);
        return;
    }
    if (!groundMaterial) {
        groundMaterial = new simMaterial();
        groundMaterial->name = "vxCollisionSet_ground";
        // A new material's colours are (1, 1, 1) on the 0..255 scale: almost black.
        groundMaterial->diffuse.set(255, 255, 255, 255);
        groundMaterial->ambient.set(255, 255, 255, 255);
        groundMaterial->updateColourFloats();
    }
    r->setTransform(simTransform_world, &identity);
    s->setState(simRenderState_depthFunction, 3);
    for (int id : {int(simRenderState_texture0), int(simRenderState_material), int(simRenderState_blendMode),
                   int(simRenderState_alphaBlend)})
        s->saveState(id);
    s->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(white));
    s->setState(simRenderState_material, static_cast<const simMaterialBinding*>(groundMaterial));
    s->setState(simRenderState_texture1, view.waterTexture);
    s->setState(simRenderState_texture2, static_cast<const simTextureBinding*>(roughnessTexture));
    s->setState(simRenderState_depthWrite, 1);
    // The picture times the light: sunlit ground keeps its colour, shadows darken it.
    s->setState(simRenderState_alphaBlend, 1);
    if (device) {
        device->setRenderState(gfxRS::srcBlend, gfxBlend::destColor);
        device->setRenderState(gfxRS::destBlend, gfxBlend::zero);
    }
    // The tiles the shadow map cannot reach are drawn with the map's size at 0, so that the
    // effect draws them with its build without the map's lookup: it would find them lit.
    float mapSize = 0;
    simMatrix lookup;
    simShaderEffect* lighting = view.lightingEffect;
    // The ground is lit untinted, whatever colour the last range drawn with this effect (a
    // played model in its playback colour) left in it.
    lighting->setVector("gColourMultiplier", simVector4(1, 1, 1, 1));
    if (!tiled) {
        drawWithEffect(lighting, groundBuffer, groundIndices);
    } else if (lighting->getParameter("g_shadow_mapSize", &mapSize, 1) && mapSize > 0 &&
               lighting->getParameter("g_mShadowMap", lookup.data(), 16)) {
        shadowedTiles.clear();
        unshadowedTiles.clear();
        for (size_t i : visibleTiles) {
            const groundTile& tile = groundTiles[i];
            (beyondShadowMap(lookup, tile.low, tile.high) ? unshadowedTiles : shadowedTiles).push_back(i);
        }
        if (!unshadowedTiles.empty()) {
            lighting->setFloat("g_shadow_mapSize", 0);
            _drawTiles(lighting, unshadowedTiles);
            lighting->setFloat("g_shadow_mapSize", mapSize);
        }
        _drawTiles(lighting, shadowedTiles);
    } else {
        _drawTiles(lighting, visibleTiles);
    }
    s->setState(simRenderState_blendMode, unsigned(s->saved[simRenderState_blendMode]), true);
    for (int id : {int(simRenderState_alphaBlend), int(simRenderState_material), int(simRenderState_texture0),
                   int(simRenderState_backfaceCullMode)})
        s->restoreState(id);
    s->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    s->setState(simRenderState_texture2, static_cast<const simTextureBinding*>(nullptr));
    s->setState(simRenderState_depthFunction, 4);
    s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
    s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
}

void vxCollisionSet::_drawTiles(simShaderEffect* effect, const std::vector<size_t>& tiles) {
    simRenderer* r = currentRenderer();
    for (size_t group = 0; group < groupCulls.size(); ++group) {
        visibleRanges.clear();
        for (size_t i : tiles)
            if (groundTiles[i].group == int(group)) addTileRange(visibleRanges, groundTiles[i]);
        if (visibleRanges.empty()) continue;
        r->state->setState(simRenderState_backfaceCullMode, unsigned(groupCulls[group]));
        drawWithEffect(effect, groundBuffer, groundIndices, &visibleRanges);
    }
}

int vxCollisionSet::cullModeFacingAway(const simMatrix& m) {
    // w grows along g; a small triangle across g in front of the eye, wound so that its
    // (b - a) x (c - a) points along g, away from the eye, shows the winding of all such.
    simVector3 g(m.m[0][3], m.m[1][3], m.m[2][3]);
    float length = simVec3Length(g);
    if (!(length > 0) || !std::isfinite(length)) return 0;
    g = g * (1 / length);
    simVector3 u = std::fabs(g.x) < 0.9f ? simVector3(1, 0, 0) : simVector3(0, 1, 0);
    u = simVec3Normalize(u - g * simVec3Dot(u, g));
    simVector3 v = simVec3Cross(g, u);
    simVector3 eye;
    if (!projectionEye(m, eye)) return 0;
    const simVector3 a = eye + g, corners[3] = {a, a + u * 0.5f, a + v * 0.5f};
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const simVector3& p = corners[k];
        float c[4];
        for (int j = 0; j < 4; ++j) c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        if (!(c[3] > 0)) return 0;
        x[k] = c[0] / c[3];
        y[k] = c[1] / c[3];
    }
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    // Screens show y upwards: a positive area winds counter-clockwise.
    return area > 0 ? 2 : area < 0 ? 1 : 0;
}

bool vxCollisionSet::beyondShadowMap(const simMatrix& lookup, const float low[3], const float high[3]) {
    constexpr float margin = 1e-3f;
    float corners[8][4];
    transformBoxCorners(lookup, low, high, corners);
    int beyond[4] = {0, 0, 0, 0};
    for (const float* q : corners) {
        if (!(q[3] > 0)) return false;
        float x = q[0] / q[3], y = q[1] / q[3];
        beyond[0] += x <= -margin;
        beyond[1] += x >= 1 + margin;
        beyond[2] += y <= -margin;
        beyond[3] += y >= 1 + margin;
    }
    return beyond[0] == 8 || beyond[1] == 8 || beyond[2] == 8 || beyond[3] == 8;
}
