#pragma once
#include "engine/core/simEngineServices.h"
#include "engine/core/simInputObject.h"

// The placement and display settings of the application's main window: position and size when
// windowed, the render (back-buffer) size, the full-screen mode, style and state, and the
// full-screen, vsync and antialiasing switches. Setters record changes; applyChanges resets the
// device once for all of them and puts the window into the matching state and style.
class simWindow : public simInputObject, public simWindowService {
public:
    void handleInputEvent(const simInputEvent& event) override {}  // the window takes no input
    simWindow(float x, float y, float width, float height, int modeWidth, int modeHeight, int modeRefresh,
              bool fullscreen, bool vsync, bool antialiasing, int style, int state);
    ~simWindow() override;

    void setWindowPosition(float x, float y);
    // The size is limited to the desktop once a renderer exists; the caller's pair follows.
    void setWindowSize(float& width, float& height);
    void setScreenMode(int width, int height, int refreshRate);
    void setFullscreen(bool on) override;
    void setVsync(bool on);
    void setAntialiasing(bool on);
    void setWindowState(int state) override;
    void onSizeChanged() override;
    void applyChanges() override;

    bool isFullscreen() const override { return fullscreen; }
    int getWindowState() const override { return state; }
    bool getVsync() const override { return vsync; }
    int getFullscreenRefreshRate() const override { return modeRefresh; }
    bool hasPendingChanges() const { return fullscreenChanged || vsyncChanged || antialiasingChanged || sizeChanged; }

    float positionX = 0, positionY = 0;
    float windowWidth = 0, windowHeight = 0;
    float renderWidth = 0, renderHeight = 0;
    int modeWidth = 0, modeHeight = 0, modeRefresh = 0;
    int style = 0;  // 0 fixed, 1 resizable, 2 borderless, 3 left as created
    int state = 1;  // 0 minimised, 1 normal, 2 maximised
    bool fullscreen = false, vsync = false, antialiasing = false;
    bool wasMaximised = false;
    bool fullscreenChanged = false, vsyncChanged = false, antialiasingChanged = false, sizeChanged = false;

private:
    void _applyStyle();
    void _updateRenderSize();
    void _placeWindow();
    void _showState();
};
