#pragma once
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/support/testSupport.h"

namespace renderTest {

// A GUI system that draws what the test gives it over each frame. It registers itself as the
// GUI service; the application deletes it at shut-down, as it deletes any GUI system.
class drawingGui : public simGuiService {
public:
    drawingGui() { g_services.gui = this; }
    ~drawingGui() override {
        if (g_services.gui == this) g_services.gui = nullptr;
    }
    bool setElementValue(const std::string&, float) override { return false; }
    void fadeOutElements(const std::vector<simGuiElement*>&, float) override {}
    void render() override {
        if (draw) draw();
    }
    std::function<void()> draw;
};

// An application with a log, options and a window, and the graphics system on the recording
// backend (logic tests) or the OpenGL backend (image tests, offscreen).
class fixture {
public:
    enum backend { recording, opengl };
    // The window opens on SDL's offscreen driver unless another driver is named (x11 for what
    // only a desktop's window system shows, such as the window's frame).
    explicit fixture(backend b = recording, const char* videoDriver = "offscreen") : kind(b) {
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path());
        app = new simApplication(simVersion(1, 0, 'a'), "CorvaneRenderTest", nullptr, true, 100.0f);
        simApplication::setProcessCommandLine("");
        new simConsole(false, "diagnostic.log");
        new simOptions();
        app->createWindow(nullptr);
        if (kind == recording) gfxRecordingInterface::install(setup);
        else gfxGLInterface::install();
    }
    ~fixture() {
        delete app;  // deletes the graphics system and the options
        delete g_console;
        gfxSetInterfaceFactory(nullptr);
    }
    // The engine's default graphics object unless told otherwise.
    simGraphics* createGraphics(float width = 800, float height = 600, int modeWidth = 800, int modeHeight = 600,
                                int refresh = 60, bool fullscreen = false, bool vsync = false, bool antialiasing = false,
                                int backBuffers = 1, int state = 1) {
        return new simGraphics(0, 0, width, height, modeWidth, modeHeight, refresh, fullscreen, vsync, antialiasing,
                               backBuffers, 0, state);
    }
    // Draws with `draw` over each frame from now on (nothing when it is empty).
    void drawGui(std::function<void()> draw) {
        if (!g_services.gui) new drawingGui();
        if (auto* gui = dynamic_cast<drawingGui*>(g_services.gui)) gui->draw = std::move(draw);
    }
    simRenderer* renderer() const { return g_graphics ? g_graphics->renderer : nullptr; }
    gfxDevice* device() const { return renderer() ? renderer()->getDevice() : nullptr; }
    simRendererState* state() const { return renderer() ? renderer()->state : nullptr; }
    std::string log() const { return testSupport::readFile(folder.file("diagnostic.log")); }
    std::vector<std::string>& calls() { return setup->calls; }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& c : setup->calls)
            if (c.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }

    backend kind;
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::shared_ptr<gfxRecordingSetup> setup = std::make_shared<gfxRecordingSetup>();
    simApplication* app = nullptr;
};

}  // namespace renderTest
