/*
 * Owns the graphics interface and device of the main window and puts frames, recovery, transforms,
 * viewports and immediate drawing behind one object. A frame goes from beginScene through the
 * drawing calls to endScene, which closes the scene and can present it. Textures and cameras
 * arrive as binding interfaces, so the concrete classes stay unknown here. Objects that depend on
 * the device register by raw pointer and are called around a device reset. Start-up can stop
 * early, so the device, buffers and caps may be null on a constructed renderer.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/render/simDisplayMode.h"
#include "engine/render/simGeometryVertex.h"
#include "engine/render/simGuiQuad.h"
#include "engine/render/simRenderBindings.h"
#include "engine/render/simRenderStats.h"
#include "engine/render/simScreenLine.h"
#include "engine/render/simScreenVertex.h"
#include "engine/render/simWorldLine.h"
#include "engine/render/simWorldQuad.h"
#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/math/simMatrix.h"

class gfxDevice;
class gfxInterface;
class gfxSurface;
class simDeviceDependantObject;
class simRendererCaps;
class simRendererState;
class simVertexBuffer;

// The Direct3D-style renderer of the main window: device creation and capabilities, scenes,
// clearing and presentation, recovery of a lost device and mode changes with the six hooks
// of every registered device-dependent object, the state cache, transforms and viewports,
// immediate drawing, render statistics and screenshots.
class simRenderer {
public:
    // The count goes unchanged into the present parameters. The constructor reports success or
    // failure through g_application's status, so check that before using the device.
    explicit simRenderer(int backBufferCount);
    virtual ~simRenderer();
    // The three reset hooks belong before the device reset and the three restore hooks after it.
    // Each passes the call on to the registered objects; the first and last restore hooks and the
    // first reset hook also do work for the renderer itself.
    virtual void onDeviceResetStart();
    virtual void onDeviceReset();
    virtual void onDeviceResetEnd();
    virtual void onDeviceRestoreStart();
    virtual void onDeviceRestore();
    virtual void onDeviceRestoreEnd();
    virtual std::string getTypeName() const { return "simRenderer"; }

    // Scene and frame.
    void beginScene(bool clearTarget, bool clearDepth, bool clearStencil);
    void clear(bool target, bool depth, bool stencil);
    // The rectangle only matters when presentFrame is true; null presents the whole area.
    void endScene(bool presentFrame, const gfxRect* rect);
    // Does not close an open scene itself, so call closeScene first or go through endScene. With
    // vsync on it can block for part of a refresh.
    void present(const gfxRect* rect);
    bool isSceneOpen() const { return sceneOpen; }
    // True from the opening of a scene until the next present: a frame was drawn and not shown.
    bool hasUnpresentedFrame() const { return unpresentedFrame; }
    // Ends the scene without showing it; the frame can still be presented afterwards.
    void closeScene();

    // Device management.
    bool handleLostDevice();
    // Returns nothing: a failed reset shows only as state->deviceValid being false and
    // areResourcesReleased() being true.
    void updateDevice();
    void refreshDesktopMode();
    void getDisplayModes(std::vector<simDisplayMode>& out, const simVector2& minimumSize, const simVector2& maximumSize,
                         int minimumRefresh, int maximumRefresh);
    // The refresh rate has to match exactly too, not just the size.
    bool isDisplayModeSupported(const simDisplayMode& mode);
    void captureScreenshot(const std::string& fileName);

    // Transforms and viewports.
    void setTransform(int index, const simMatrix* matrix);
    void getTransform(int index, simMatrix& out) const;
    // The rectangle is cut to the render area first: a part beyond its edge is not drawn.
    void setViewport(int x, int y, int width, int height);
    // A null camera selects the window's whole render size.
    void setViewportFromCamera(const simCameraBinding* camera);
    void setViewportPositionSize(const simVector2& position, const simVector2& size);

    // Immediate drawing (Windows-style ARGB colour words; texture null draws untextured).
    void drawRectangle(const simVector2& topLeft, const simVector2& bottomRight, uint32_t colour,
                       const simTextureBinding* texture);
    void drawRectangleTexCoords(const simVector2& topLeft, const simVector2& bottomRight, uint32_t colour,
                                const simTextureBinding* texture, float left, float top, float right, float bottom);
    void drawRectangleTexRect(const simVector2& topLeft, const simVector2& bottomRight, uint32_t colour,
                              const simTextureBinding* texture, const simVector2& texTopLeft,
                              const simVector2& texBottomRight);
    void drawRectangles(const std::vector<simGuiQuad>& quads, const simTextureBinding* texture);
    void drawQuad(const simVector2& c0, const simVector2& c1, const simVector2& c2, const simVector2& c3,
                  uint32_t colour, const simTextureBinding* texture, const simVector2& uv0, const simVector2& uv1,
                  const simVector2& uv2, const simVector2& uv3);
    void drawQuadDefaultUV(const simVector2& c0, const simVector2& c1, const simVector2& c2, const simVector2& c3,
                           uint32_t colour, const simTextureBinding* texture);
    void drawRectangleOutline(const simVector2& topLeft, const simVector2& bottomRight, uint32_t colour,
                              const simTextureBinding* texture);
    void drawLine(const simVector2& start, const simVector2& end, uint32_t colour, const simTextureBinding* texture,
                  const simVector2& startUV, const simVector2& endUV);
    void drawLines(const std::vector<simScreenLine>& lines, const simTextureBinding* texture);
    void drawArc(const simVector2& centre, float radius, uint32_t colour, const simTextureBinding* texture,
                 int segments, float startAngle, float endAngle);
    void draw3dLine(const simVector3& start, const simVector3& end, uint32_t colour, const simTextureBinding* texture,
                    const simVector2& startUV, const simVector2& endUV);
    void draw3dLines(const std::vector<simWorldLine>& lines, const simTextureBinding* texture);
    void draw3dArc(const simVector3& centre, float radius, uint32_t colour, const simTextureBinding* texture,
                   int segments, const simVector3* facing, const simMatrix* matrix, bool hideBack, float startAngle,
                   float endAngle);
    void draw3dQuad(const simVector3& c0, const simVector3& c1, const simVector3& c2, const simVector3& c3,
                    uint32_t colour, const simTextureBinding* texture, const simVector2& uv0, const simVector2& uv1,
                    const simVector2& uv2, const simVector2& uv3);
    void draw3dTriangles(const std::vector<simWorldQuad>& quads, const simTextureBinding* texture);
    void drawScreenArrowHead(const simVector3& from, const simVector3& to, float size, const simColour& colour);
    static void transformQuadAboutPivot(simVector3 points[4], const simMatrix& matrix, const simVector3* pivot);

    // Registration of device-dependent objects.
    void registerObject(simDeviceDependantObject* object);
    // Must be called before the object is destroyed, since the hooks call through the stored raw
    // pointer. An object that is not in the list is ignored.
    void unregisterObject(simDeviceDependantObject* object);
    // This is the live list, so registering or unregistering while iterating over it invalidates
    // the iterators.
    const std::vector<simDeviceDependantObject*>& getObjects() const { return objects; }

    // Null when creation failed. The pointer stays owned by the renderer and must not be deleted
    // by the caller.
    gfxDevice* getDevice() const { return device; }
    gfxInterface* getInterface() const { return direct3d; }
    const gfxPresentParameters& getPresentParameters() const { return presentParameters; }
    int getBackBufferCount() const { return backBufferCount; }
    bool areResourcesReleased() const { return resourcesReleased; }
    const simDisplayMode& getDesktopMode() const { return desktopMode; }
    simVertexBuffer* get3dBuffer() const { return buffer3d; }
    simVertexBuffer* get2dBuffer() const { return buffer2d; }

    // Counted in vertices, not bytes, and used for both the 2-D and the 3-D buffer.
    static const int immediateCapacity = 25000;

    // Owned, and null if the interface could not be created; _fillPresentParameters leaves
    // antialiasing off in that case.
    simRendererCaps* caps = nullptr;
    simRenderStats stats;
    // Deleted by the destructor. It is tested for null before use, as the renderer can exist
    // without it.
    simRendererState* state = nullptr;

private:
    // Takes a pointer to a member function, so one loop serves all six hooks.
    void _forEachObject(void (simDeviceDependantObject::*hook)());
    void _createInterface();
    void _createDevice();
    void _fillPresentParameters();
    void _runResetHooks();
    void _runRestoreHooks();
    simScreenVertex* _lockScreen(int vertices, const simTextureBinding* texture);
    simGeometryVertex* _lockWorld(int vertices, const simTextureBinding* texture);
    static simScreenVertex _screenVertex(float x, float y, uint32_t colour, float u, float v);
    static simGeometryVertex _worldVertex(const simVector3& p, uint32_t colour, float u, float v);

    simVertexBuffer* buffer3d = nullptr;
    simVertexBuffer* buffer2d = nullptr;
    gfxInterface* direct3d = nullptr;
    gfxDevice* device = nullptr;
    // Counted references to the device's own surfaces, held only between resets: dropped in
    // onDeviceResetStart and taken again in onDeviceRestoreStart.
    gfxSurface* renderTargetSurface = nullptr;
    gfxSurface* depthStencilSurface = nullptr;
    // Keeps the device's beginScene and endScene calls paired.
    bool sceneOpen = false;
    bool unpresentedFrame = false;
    // True from just before the reset hooks until the restore hooks have finished.
    // handleLostDevice and updateDevice share it, so either can finish what the other began.
    bool resourcesReleased = false;
    // The device's refusals of a viewport already reported: one that repeats every frame is
    // reported once.
    std::vector<std::string> refusedViewports;
    int backBufferCount = 1;
    simDisplayMode desktopMode;
    // Not owned. The hooks are called in the order of registration.
    std::vector<simDeviceDependantObject*> objects;
    // Rebuilt by _fillPresentParameters before the device is created and before each reset.
    gfxPresentParameters presentParameters;
};

// The hardware failure text of interface and device creation.
extern const char* const simRendererHardwareErrorText;
