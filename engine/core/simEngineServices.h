#pragma once
#include <string>
#include <vector>

#include "platform/gfx/math/simMatrix.h"

// The one way a lower layer calls a higher one: what the engine frame (and the lower engine
// folders) call in systems that live above them (graphics, scene, GUI, physics, sound, network,
// manipulators). Each system derives from its service and registers itself in g_services from
// its constructor (and clears the entry in its destructor); callers only ever talk to these
// narrow interfaces. The system factory creates the systems the application has not created
// itself; the program registers it once at start-up. The types of the higher layers that these
// interfaces name are only declared here.
class simCameraHost;
class simGuiElement;
class simLightBinding;
class simSceneRenderer;

class simWindowService {
public:
    virtual ~simWindowService() = default;
    virtual bool isFullscreen() const = 0;
    virtual int getWindowState() const = 0;  // 0 minimised, 1 normal, 2 maximised, 3 other
    virtual void setWindowState(int state) = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual void applyChanges() = 0;
    virtual void onSizeChanged() = 0;
    virtual bool getVsync() const = 0;
    virtual int getFullscreenRefreshRate() const = 0;  // the configured full-screen rate
    // The size the scene is rendered at, to which mouse positions are scaled; false when unknown.
    virtual bool getRenderSize(int& /*width*/, int& /*height*/) const { return false; }
};

class simGraphicsService {
public:
    virtual ~simGraphicsService() = default;
    virtual void redraw() = 0;
    virtual simWindowService* getWindowObject() = 0;
    virtual bool hasRenderer() const = 0;
    virtual void refreshDesktopMode() = 0;
    virtual int getDesktopRefreshRate() const = 0;
    virtual void present() = 0;
    // Every camera of the scene follows once per frame.
    virtual void updateCameras() = 0;
    // Draws the given GUI elements as the loading screen, once per swap-chain buffer.
    virtual void drawLoadingScreen(const std::vector<simGuiElement*>& elements) = 0;
    // Creates the engine's fonts (name, face, size, bold) with the application as parent.
    virtual void createEngineFonts() = 0;
    // The renderer's current world, view and projection transforms and viewport, for projecting
    // points to the screen; false (and nothing changed) when there is no renderer.
    virtual bool getCurrentTransforms(simMatrix& /*world*/, simMatrix& /*view*/, simMatrix& /*projection*/,
                                      simViewport& /*viewport*/) {
        return false;
    }
};

class simPhysicsService {
public:
    virtual ~simPhysicsService() = default;
    virtual void update() = 0;
    virtual void interpolate(double fraction) = 0;
};

class simSoundService {
public:
    virtual ~simSoundService() = default;
    virtual void update() = 0;
};

class simNetworkService {
public:
    virtual ~simNetworkService() = default;
    virtual void update() = 0;
    virtual void disconnect() = 0;
    virtual bool hasClient() const = 0;
};

class simGuiService {
public:
    virtual ~simGuiService() = default;
    // Sets the value of the newest element of that name; false when there is none.
    virtual bool setElementValue(const std::string& name, float value) = 0;
    // Fades the given elements out over ms milliseconds.
    virtual void fadeOutElements(const std::vector<simGuiElement*>& elements, float ms) = 0;
    // Draws a labelled panel line on screen (the console's debug line); nothing by default.
    virtual void drawDebugLine(const std::string& label, int x, int y, int width, int height) {
        (void)label;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }

    // Whether a modal dialog takes the input (the application's screens and hotkeys stay shut).
    virtual bool hasModalDialog() { return false; }
    // Draws the GUI over the frame (between the graphics object's GUI hooks).
    virtual void render() {}
    // Draws one element (the loading screen draws its elements one by one).
    virtual void drawElement(simGuiElement* /*element*/) {}
    // True while an edit box has the keyboard focus (keys then type text, they fly nothing).
    virtual bool isTextInputFocused() const { return false; }
};

// What the graphics object calls in the scene that it draws: the scene and its link to the
// renderer are one system, created through the factory after the renderer and deleted by the
// graphics object before its renderer.
class simSceneService {
public:
    virtual ~simSceneService() = default;
    virtual void render(bool shadows, bool glows) = 0;
    virtual void onDeviceResetStart() {}
    virtual void onDeviceRestoreEnd() {}
    // Every camera of the scene follows once per frame.
    virtual void updateCameras() = 0;
    // The scene's first light as the shader globals read it; null when it has none.
    virtual const simLightBinding* firstLight() const = 0;
    // The size of the shadow map in texels; 0 while there is none.
    virtual int shadowMapSize() const { return 0; }
};

// Creates the systems that the application has not created itself, in the frame's order. The
// program registers one in g_services.factory before it constructs the application; each
// folder offers a plain creation function that the program's factory calls. A system created
// here registers itself in g_services like any other.
class simSystemFactory {
public:
    virtual ~simSystemFactory() = default;
    virtual void createGraphics() {}
    // Called by the graphics object once its renderer exists.
    virtual void createScene() {}
    virtual void createPhysics(float /*worldCFM*/, float /*worldERP*/, float /*jointCFM*/, float /*jointStopERP*/) {}
    virtual void createGui() {}
    virtual void createManipulators() {}
    // library is "OpenAL", "DirectSound" or "XAudio".
    virtual void createSound(const std::string& /*library*/) {}
};

class simManipulatorService {
public:
    virtual ~simManipulatorService() = default;
};

struct simServices {
    simSystemFactory* factory = nullptr;
    simGraphicsService* graphics = nullptr;
    simSceneService* scene = nullptr;
    // What the scene and its cameras need of the renderer (engine/scene's binding interfaces).
    simSceneRenderer* sceneRenderer = nullptr;
    simCameraHost* cameraHost = nullptr;
    simPhysicsService* physics = nullptr;
    simSoundService* sound = nullptr;
    simNetworkService* network = nullptr;
    simGuiService* gui = nullptr;
    simManipulatorService* manipulators = nullptr;
};
extern simServices g_services;
