#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "app/site/vxCollisionObject.h"
#include "app/site/vxTriangle.h"

class simIndexBuffer;
class simMaterial;
class simResourceParent;
class simShaderEffect;
class simTexture;
class simTextureBinding;
class simVertexBuffer;
class vxCollisionObject_area;
class vxCollisionObject_heightMap;
class vxSiteHost;
class vxWeather;

// The flying site's static collision objects in load order, its surface areas, the render
// geometry of the mask pass (ground and skyline vertices) and the surface-roughness texture.
class vxCollisionSet {
public:
    // The render vertex: position, normal, colour, six texture values (the first is the u).
    static constexpr size_t vertexSize = 52;
    static constexpr const char* roughnessTextureName = "vxFlyingSite_collision_surfaceRoughnessTexture";

    explicit vxCollisionSet(vxSiteHost* host = nullptr) : host(host) {}
    ~vxCollisionSet();

    // The collision block: the objects, then the roughness image (its texture made with the
    // given parent), then the render geometry: at once without a renderer, otherwise when the
    // mask pass first draws (or prepareRenderGeometry is called). False when the block is damaged.
    bool read(vxSiteFileReader& reader, simResourceParent* textureParent);
    // Builds the render geometry that read left for the first draw; nothing when it is built.
    void prepareRenderGeometry();
    bool renderGeometryPrepared() const { return !renderGeometryPending; }
    vxCollisionObject_area* findSurfaceArea(const simVector3& p) const;
    // Rebuilds the ground and skyline vertices from the visible objects, and their vertex
    // buffers when there is a renderer (a list whose buffer was made stays empty: the vertices
    // are written into the buffer).
    void buildRenderGeometry();
    // Writes the triangle's three render vertices at the cursor and moves it past them.
    static void appendTriangle(unsigned char*& out, const vxTriangle& t);

    // What the mask pass needs of the camera pass: the camera's position, the panorama matrix,
    // the scene's current lighting effect and the water texture (either may be absent).
    struct maskView {
        simVector3 cameraPosition;
        simMatrix panoramaMatrix;
        simShaderEffect* lightingEffect = nullptr;
        const simTextureBinding* waterTexture = nullptr;
    };
    // Draws the skyline walls with "mask_area.fx" (the panorama in front of what lies behind
    // them), then the ground with "blank_area.fx" (depth only) and with the lighting effect
    // (so that light and shadows fall on it). The panorama is the ground's picture: the lit
    // pass multiplies it by the light the ground receives, drawn in white ("white.bmp") with
    // the set's own white material, so that nothing a previous draw left bound colours the
    // ground; the states it changes are restored. Without "mask_area.fx" nothing is drawn,
    // nor without "blank_area.fx" anything after the walls, nor the lit pass without
    // "white.bmp".
    void renderMask(const maskView& view);
    vxWeather* getWeather() const;

    std::vector<std::unique_ptr<vxCollisionObject>> objects;
    std::vector<vxCollisionObject_area*> surfaceAreas;
    // The render vertices as triangle lists, kept only where no vertex buffer holds them (no
    // renderer, or a buffer that could not be locked or indexed). The ground's tiles and indexed
    // buffer are made from its list, which is freed once they exist.
    std::vector<unsigned char> groundVertices, skylineVertices;
    // The ground's distinct vertices and, per triangle corner, their indices.
    simVertexBuffer* groundBuffer = nullptr;   // owned
    simIndexBuffer* groundIndices = nullptr;   // owned
    // A part of the ground: its indices and the bounds of its vertices. A large ground is cut
    // into tiles so that what lies outside the view is not drawn.
    // The tiles of each height grid (group 1 on, in load order) follow those of the rest of the
    // ground (group 0): a grid seen from above is drawn with its lower side culled.
    struct groundTile {
        int firstIndex = 0;
        int indexCount = 0;
        float low[3] = {0, 0, 0};
        float high[3] = {0, 0, 0};
        int group = 0;
        int cell = 0;  // its place in the group's grid of tiles, row by row
    };
    std::vector<groundTile> groundTiles;
    // Neighbouring tiles of a group (a square of the grid) with the bounds of all their vertices:
    // the tiles of a block that lies wholly outside the view are not tested one by one.
    struct tileBlock {
        float low[3] = {0, 0, 0};
        float high[3] = {0, 0, 0};
        std::vector<size_t> tiles;  // ascending
    };
    std::vector<tileBlock> tileBlocks;
    static std::vector<tileBlock> blocksOf(const std::vector<groundTile>& tiles);
    // The tiles the row-vector view-projection matrix m can see, in ascending order: those whose
    // box lies within the view, widened a little (tested block by block, then tile by tile).
    void findVisibleTiles(const simMatrix& m, std::vector<size_t>& out) const;
    std::vector<const vxCollisionObject_heightMap*> groundGrids;  // group g is groundGrids[g - 1]
    // The cull mode (renderer state 13) that hides the triangles whose winding points away from
    // the eye of the row-vector view-projection matrix m: 1 (clockwise) or 2 (counter-clockwise)
    // as they show on the screen; 0 when m has no eye (a parallel projection).
    static int cullModeFacingAway(const simMatrix& m);
    // True when the shadow map cannot reach any point of the box: its corners all lie in front of
    // the row-vector lookup matrix (w > 0) and beyond one edge of the map, by a margin far above
    // the rounding of the per-pixel lookup. The lighting effects count such points as lit.
    static bool beyondShadowMap(const simMatrix& lookup, const float low[3], const float high[3]);
    simVertexBuffer* skylineBuffer = nullptr;  // owned
    std::string roughnessImage;
    simTexture* roughnessTexture = nullptr;  // owned
    // The ground's material in the lit pass: white diffuse and ambient, no specular.
    simMaterial* groundMaterial = nullptr;  // owned

private:
    vxSiteHost* host;
    // Draws the tiles with the effect, a draw per group (with the group's cull mode from
    // groupCulls) and run of consecutive tiles.
    void _drawTiles(simShaderEffect* effect, const std::vector<size_t>& tiles);
    std::vector<std::pair<int, int>> visibleRanges;  // first index and count, per draw
    std::vector<size_t> visibleTiles;                // the tiles the camera can see
    // The visible tiles that the shadow map may reach, and the others (lit pass only).
    std::vector<size_t> shadowedTiles, unshadowedTiles;
    std::vector<int> groupCulls;  // per group, this frame
    simResourceParent* resourceParent = nullptr;
    bool renderGeometryPending = false;  // read left the render geometry for the first draw
    // Loads "mask_area.fx" for a skyline and "blank_area.fx" for a ground.
    void _loadMaskEffects(bool skyline, bool ground);
};
