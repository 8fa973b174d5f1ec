/*
 * Draws the flight widgets into an offscreen back buffer and checks a shrunken copy of it against
 * stored pictures. A test first sets the options and feeds its widgets, then calls frame to render
 * them and the GUI in one scene, and last passes the result of frameAveraged to compare. Options
 * travel through the globals g_options and g_zarnOptions, so they must be set before the scene is
 * drawn. The tests advance the clock themselves before drawing, which catches the fades at a
 * chosen moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWindCompass.h"
#include "engine/core/simOptions.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxSurface.h"
#include "tests/engine/gui/guiImageTest.h"

// The widgets drawn by OpenGL (offscreen, Mesa's software rasteriser) at 1024 x 768 over a
// plain background with known data, against small reference pictures in
// tests/app/widgets/reference (the frame averaged over 4 x 4 blocks). CORVANE_UPDATE_REFERENCES=1
// rewrites them.
namespace {

// W and H must stay multiples of block: the averaging has no partial blocks, and the pictures come
// out at 1024 / 4 = 256 by 768 / 4 = 192.
const int W = 1024, H = 768, block = 4;

// Returns tightly packed RGB, three bytes per block. If the back buffer cannot be had or locked
// the vector stays empty, so the failure surfaces in the comparison.
std::vector<uint8_t> frameAveraged() {
    std::vector<uint8_t> out;
    gfxSurface* back = nullptr;
    if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return out;
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        const int w = W / block, h = H / block;
        out.assign(size_t(w) * h * 3, 0);
        std::vector<int> sum(out.size(), 0);
        for (int y = 0; y < H; ++y) {
            // Rows are stepped by the surface's pitch, which may be larger than W * 4.
            const auto* row = static_cast<const uint8_t*>(r.bits) + size_t(y) * r.pitch;
            // The pixel x = 5, y = 9 falls in block (1, 2), whose red sum is at (2 * 256 + 1) * 3
            // = 1539. Reading byte 2 - k turns the buffer's blue, green, red order into red,
            // green, blue.
            for (int x = 0; x < W; ++x)
                for (int k = 0; k < 3; ++k) sum[(size_t(y / block) * w + x / block) * 3 + k] += row[x * 4 + 2 - k];
        }
        // A sum reaches at most 16 * 255 = 4080, and the division drops the fraction, so the
        // stored pictures depend on this rounding.
        for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(sum[i] / (block * block));
        back->unlockRect();
    }
    // Reached whether or not the lock succeeded, so the reference from getBackBuffer is given back
    // on both paths.
    back->release();
    return out;
}

void compare(const std::vector<uint8_t>& rgb, const std::string& name) {
    guiTest::compareWithReferenceFile(rgb, W / block, H / block,
                                      std::string(CORVANE_SOURCE_DIR) + "/tests/app/widgets/reference/" + name + ".png",
                                      name);
}

class WidgetImages : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<guiTest::fixture>(guiTest::fixture::opengl, true, W, H);
        ASSERT_TRUE(f->app->getStatus()) << f->log();
        // Nothing may use g_options between this delete and the construction of the new options.
        delete g_options;  // the simulator's options take the place of the engine's
        options = std::make_unique<zarnOptions>();
        f->run(testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/data/resources/script/conversions.sim"));
        // The English texts: the panel's labels and the dialog's items as the user reads them.
        f->run(testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/data/resources/language/english.sim"));
        g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
        ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f->log();
        // What the start-up scripts load for the widgets.
        for (const char* name : {"widget_main.bmp", "widget_digits.bmp"})
            g_resources->loadResource(f->app, "", name, "", true, true, 0);
        // Parked outside the window, so no widget counts as hovered unless a test moves the
        // pointer.
        g_input->mouse->x = g_input->mouse->y = -100;
    }
    void TearDown() override {
        // Reverse of SetUp: the options go while the fixture they were made in still exists.
        options.reset();
        f.reset();
    }
    // One frame: the GUI's states, the widgets, then the GUI itself.
    void frame(const std::vector<vxWidget*>& widgets) {
        simRenderer* r = g_graphics->renderer;
        r->beginScene(true, true, true);
        r->state->setState(simRenderState_fogEnable, 0);
        r->state->setState(simRenderState_depthFunction, 8);
        r->state->setState(simRenderState_backfaceCullMode, 0);
        r->state->setState(simRenderState_alphaBlend, 1);
        // Widgets are drawn in list order, so a later one covers an earlier one where they
        // overlap, and the GUI's elements lie over them all.
        for (vxWidget* w : widgets) w->render();
        g_guiManager->render();
        r->endScene(false, nullptr);
    }
    // Writes through references into the options; the tests call it before they construct the
    // widget concerned.
    void place(zarnOptionPair& position, zarnOptionPair& size, int& dock, bool& show, float x, float y, float w,
               float h) {
        position = {x, y};
        size = {w, h};
        dock = 0;
        show = true;
    }
    std::unique_ptr<guiTest::fixture> f;
    std::unique_ptr<zarnOptions> options;
};

TEST_F(WidgetImages, TheInstrumentsWithKnownData) {
    zarnOptions& o = *g_zarnOptions;
    // The five rectangles lie inside the window and do not overlap, so each instrument is seen
    // whole.
    place(o.default_simulationSpeed_position, o.default_simulationSpeed_size, o.default_simulationSpeed_dockPosition,
          o.default_showSimulationSpeed, 20, 40, 200, 200);
    place(o.default_flightInfo_position, o.default_flightInfo_size, o.default_flightInfo_dockPosition,
          o.default_showFlightInfo, 240, 40, 340, 80);
    place(o.default_variometer_position, o.default_variometer_size, o.default_variometer_dockPosition,
          o.default_showVariometer, 800, 40, 200, 240);
    place(o.default_transmitterDisplay_position, o.default_transmitterDisplay_size,
          o.default_transmitterDisplay_dockPosition, o.default_showController, 20, 400, 400, 288);
    place(o.default_binoculars_position, o.default_binoculars_size, o.default_binoculars_dockPosition,
          o.default_showBinoculars, 500, 400, 300, 216);
    for (bool& b : o.default_flightInfo_showData) b = false;
    // By the boxes of the options dialog these are altitude, velocity, heading, throttle, gear
    // state and model distance.
    for (int i : {2, 3, 4, 7, 8, 18}) o.default_flightInfo_showData[i] = true;
    g_options->default_simulationSpeed = 85;
    vxSimulationSpeedWidget speed;
    vxFlightInformation info;
    vxVariometer vario;
    vxBinoculars binoculars;
    vxTransmitterDisplay tx;
    // Lengths are in centimetres: a height of 123.45 m and a speed of 15 m/s. The variometer below
    // gets the same height and a climb of 2.5 m/s.
    info.flightData.position[1] = 12345;
    info.flightData.velocity[0] = 1500;
    info.flightData.heading = 1.5f;
    info.flightData.throttle = 0.75f;
    vario.setModelState({0, 250, 0}, {0, 12345, 0});
    vxAircraftState controls;
    controls.engine = 1, controls.left_elevator = -0.5f, controls.flaps = 1, controls.receiving = 1;
    tx.setControls(controls, 1, 1);
    // Frame style 2 widgets fade their frame out over 500 ms after they appear.
    f->advance(1000);
    frame({&tx, &binoculars, &vario, &info, &speed});
    compare(frameAveraged(), "widgets_instruments");
}

TEST_F(WidgetImages, TheFrameWithItsButtonsHovered) {
    zarnOptions& o = *g_zarnOptions;
    place(o.default_flightInfo_position, o.default_flightInfo_size, o.default_flightInfo_dockPosition,
          o.default_showFlightInfo, 300, 200, 400, 300);
    // With every row off, the picture shows the frame and its buttons without readings.
    for (bool& b : o.default_flightInfo_showData) b = false;
    vxFlightInformation info;
    f->moveTo(500, 350);  // over the body: the frame fades in
    f->advance(600);
    // The panel spans x 300 to 700 and starts at y 200, so (670, 190) lies above its body. That is
    // why the pointer visits the body first, to bring the frame up.
    f->moveTo(700 - 30, 200 - 10);  // over the close button
    frame({&info});
    compare(frameAveraged(), "widgets_frame_hovered");
}

TEST_F(WidgetImages, TheFlightInformationOptionsDialog) {
    for (bool& b : g_zarnOptions->default_flightInfo_showData) b = false;
    // Set before showOptions, because the dialog's boxes take their ticks from these flags; here
    // only the altitude box is ticked.
    g_zarnOptions->default_flightInfo_showData[2] = true;
    g_zarnOptions->default_showFlightInfo = true;
    vxFlightInformation info;
    info.showOptions();
    f->update();
    f->advance(300);
    // The dialog consists of GUI elements, so it is drawn by the manager's render inside frame,
    // after the panel.
    frame({&info});
    compare(frameAveraged(), "widgets_options_dialog");
}

}  // namespace
