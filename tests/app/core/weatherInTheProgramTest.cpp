#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/site/vxWeather.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxWindCompass.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/net/netMemoryNetwork.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"
#include "tools/siteWriter/vxfSiteWriter.h"

// The user's weather in the running program: the weather options reach the weather at start,
// the weather menu's choices decide which sources blow, the site's entry follows the site, the
// wind sound plays, and all of it comes back after a restart.
namespace {

const simVector3 origin(0, 0, 0);

class weatherProgram {
public:
    explicit weatherProgram(const std::string& userFolder, const std::string& extraOptions, bool firstStart = true,
                            const std::string& session = std::string()) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = userFolder;
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = true;
        o.drawEvery = 50;
        o.extraOptions = extraOptions;
        o.prepareUserFolder = firstStart;
        o.session = session;
        this->session = std::make_unique<flightSession>(o);
    }
    zarnApplication& app() { return *session->app; }
    vxWeather& weather() { return *session->app->weather; }
    std::string log() const { return g_console ? testSupport::readFile(g_console->getPath()) : std::string(); }
    // Chooses a weather menu entry as the user does (the bar's name and the entry's key).
    void choose(const std::string& key) {
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_toggleWeatherSetting", {"mainMenuBar", key}));
    }
    // The program's picture as it stands (drawn now, not presented), as B, G, R, A bytes.
    static std::vector<uint8_t> picture() {
        std::vector<uint8_t> bytes;
        g_graphics->redraw();
        gfxSurface* back = nullptr;
        if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return bytes;
        gfxLockedRect r;
        const int w = int(g_graphics->window->renderWidth), h = int(g_graphics->window->renderHeight);
        if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
            for (int y = 0; y < h; ++y) {
                const auto* row = static_cast<const uint8_t*>(r.bits) + size_t(y) * r.pitch;
                bytes.insert(bytes.end(), row, row + size_t(w) * 4);
            }
            back->unlockRect();
        }
        back->release();
        g_graphics->present();
        return bytes;
    }
    // How many pixels the thermal markers change in the picture.
    static int thermalPixels() {
        const bool shown = g_zarnOptions->default_showThermals;
        g_zarnOptions->default_showThermals = false;
        std::vector<uint8_t> plain = picture();
        g_zarnOptions->default_showThermals = true;
        std::vector<uint8_t> marked = picture();
        g_zarnOptions->default_showThermals = shown;
        int n = 0;
        for (size_t i = 0; i + 3 < plain.size() && i + 3 < marked.size(); i += 4)
            n += plain[i] != marked[i] || plain[i + 1] != marked[i + 1] || plain[i + 2] != marked[i + 2];
        return n;
    }
    std::unique_ptr<flightSession> session;
};

// The program started on a fresh folder with those option lines, run for a few frames.
struct freshProgram {
    explicit freshProgram(const std::string& options) : sim(folder.path(), options) {
        if (sim.session->started()) sim.session->frames(5);
    }
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    weatherProgram sim;
};

// The flying field's own wind.
constexpr float siteWind = 1.5f;

}  // namespace

TEST(WeatherInTheProgram, SavedWeatherOptionsBlowAndComeBackAfterARestart) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    {
        weatherProgram sim(folder.path(),
                           "options.weather_windspeed_base = 10\noptions.weather_thermal_strength = 80\n"
                           "options.weather_thermal_duration = 50\noptions.weather_winddirection_base = { 1, 0, 0 }\n");
        ASSERT_TRUE(sim.session->started());
        sim.session->frames(20);
        ASSERT_NE(sim.app().weather, nullptr);
        EXPECT_FLOAT_EQ(sim.weather().userConditions.baseSpeed, 10.0f);
        EXPECT_FLOAT_EQ(sim.weather().userConditions.thermalStrength, 80.0f);
        // Both sources blow: the user's 10 m/s along +x and the site's own wind.
        EXPECT_NEAR(sim.weather().getWindSpeed(origin), 10.0f + siteWind, 0.05f);
        EXPECT_GT(sim.weather().getWindAt(origin).x, 9.0f);
        // A strength of 80 keeps three thermals.
        EXPECT_EQ(sim.weather().thermals.size(), 3u);
        // View -> Displays -> Thermals, chosen as the user does, shows their markers.
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleThermals", {"mainMenuBar", "gui_menu_view_thermals"}));
        EXPECT_TRUE(g_zarnOptions->default_showThermals);
        EXPECT_TRUE(zarnMainMenu::findEntry("gui_menu_view_thermals")->checked);

        // The weather menu's two entries decide which sources blow.
        const struct {
            const char* key;
            bool useUser, useSite;
            float speed;
        } choices[] = {
            {"gui_menu_flyingsite_weather_useFieldWeather", true, false, 10.0f},
            {"gui_menu_flyingsite_weather_useMyWeather", false, false, 0.0f},
            {"gui_menu_flyingsite_weather_useFieldWeather", false, true, siteWind},
            {"gui_menu_flyingsite_weather_useMyWeather", true, true, 10.0f + siteWind},
            {"gui_menu_flyingsite_weather_useFieldWeather", true, false, 10.0f},
        };
        for (const auto& c : choices) {
            sim.choose(c.key);
            sim.session->frames(2);
            EXPECT_EQ(g_zarnOptions->weather_useUserConditions, c.useUser) << c.key;
            EXPECT_EQ(g_zarnOptions->weather_useFlyingSiteConditions, c.useSite) << c.key;
            EXPECT_NEAR(sim.weather().getWindSpeed(origin), c.speed, 0.05f) << c.key;
            simGuiMenuBarItem* entry = zarnMainMenu::findEntry(c.key);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->checked == (std::string(c.key).find("MyWeather") != std::string::npos ? c.useUser : c.useSite));
        }
    }
    // Started again on the same folder: the user's weather and the last choice are in force.
    weatherProgram again(folder.path(), "", false);
    ASSERT_TRUE(again.session->started());
    again.session->frames(20);
    EXPECT_FLOAT_EQ(again.weather().userConditions.baseSpeed, 10.0f);
    EXPECT_FLOAT_EQ(again.weather().userConditions.thermalStrength, 80.0f);
    EXPECT_NEAR(again.weather().userConditions.baseDirection.x, 1.0f, 1e-5f);
    EXPECT_TRUE(g_zarnOptions->weather_useUserConditions);
    EXPECT_FALSE(g_zarnOptions->weather_useFlyingSiteConditions);
    EXPECT_NEAR(again.weather().getWindSpeed(origin), 10.0f, 0.05f);
    EXPECT_EQ(again.weather().thermals.size(), 3u);
    // The thermals are still shown, and the frame draws their markers once they have faded in.
    EXPECT_TRUE(g_zarnOptions->default_showThermals);
    EXPECT_TRUE(zarnMainMenu::findEntry("gui_menu_view_thermals")->checked);
    again.session->frames(150);
    EXPECT_GT(again.thermalPixels(), 500);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(WeatherInTheProgram, WeatherOptionsOutOfRangeAreLimitedAndTheProgramGoesOn) {
    const struct {
        const char* name;
        std::string options;
        float baseSpeed, thermalStrength;
        simVector3 direction;
        bool limitReported;
    } cases[] = {
        {"huge wind", "options.weather_windspeed_base = 1e30\n", vxWeatherConditions::maxSpeed, 0, {0, 0, 1}, true},
        {"not a number", "options.weather_windspeed_base = 0/0\noptions.weather_thermal_strength = 0/0\n", 0, 0,
         {0, 0, 1}, false},
        {"negative thermals", "options.weather_thermal_strength = -40\n", 0, 0, {0, 0, 1}, true},
        {"no direction", "options.weather_winddirection_base = { 0, 0, 0 }\n", 0, 0, {0, 0, 1}, true},
        {"long direction", "options.weather_winddirection_base = { 0, 0, -3 }\noptions.weather_windspeed_base = 4\n", 4,
         0, {0, 0, -1}, true},
    };
    for (const auto& c : cases) {
        freshProgram fresh(c.options);
        weatherProgram& sim = fresh.sim;
        ASSERT_TRUE(sim.session->started()) << c.name;
        const vxWeatherConditions& user = sim.weather().userConditions;
        EXPECT_TRUE(user.isValid()) << c.name;
        EXPECT_FLOAT_EQ(user.baseSpeed, c.baseSpeed) << c.name;
        EXPECT_FLOAT_EQ(user.thermalStrength, c.thermalStrength) << c.name;
        EXPECT_NEAR(user.baseDirection.z, c.direction.z, 1e-5f) << c.name;
        EXPECT_TRUE(std::isfinite(sim.weather().getWindSpeed(origin))) << c.name;
        // The options keep the limited values, so the file saved at the end holds them.
        EXPECT_FLOAT_EQ(g_zarnOptions->weather_windspeed_base, c.baseSpeed) << c.name;
        EXPECT_EQ(sim.log().find("weather options out of range") != std::string::npos, c.limitReported) << c.name;
    }
}

TEST(WeatherInTheProgram, TheSiteWeatherEntryFollowsTheSite) {
    freshProgram fresh("");
    weatherProgram& sim = fresh.sim;
    ASSERT_TRUE(sim.session->started());
    // A small field of the user's own, once without weather of its own and once with it.
    const struct {
        const char* site;
        bool hasWeather;
    } sites[] = {{"stillField", false}, {"flyingField", true}, {"breezyField", true}, {"stillField", false}};
    for (const auto& s : sites) {
        if (std::string(s.site) != "flyingField") {
            vxfWriter::site file;
            file.title = s.site;
            file.spots.push_back({"default 1", 1, {0, 0, 2000}, {}});
            std::vector<float> heights(81, 0.0f);
            file.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {0, 0, 0}, {8000, 0, 8000}, 9, heights));
            file.hasWeather = s.hasWeather;
            file.windSpeed = 3;
            const std::string siteFolder = sim.app().getSettingsFolder() + "Flying sites/";
            platformFiles::createFolder(siteFolder);
            testSupport::writeFile(siteFolder + s.site + ".vxf", vxfWriter::encode(file));
        }
        ASSERT_TRUE(sim.app().loadFlyingSite(s.site, true)) << s.site;
        sim.session->frames(2);
        simGuiMenuBarItem* entry = zarnMainMenu::findEntry("gui_menu_flyingsite_weather_useFieldWeather");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->enabled, s.hasWeather) << s.site;
    }
}

TEST(WeatherInTheProgram, TheWindSoundPlaysWithTheWindAndStopsWhenSwitchedOff) {
    freshProgram fresh("options.weather_windspeed_base = 10\noptions.default_windSound = 1\n");
    weatherProgram& sim = fresh.sim;
    ASSERT_TRUE(sim.session->started());
    auto* effect = dynamic_cast<simSoundeffect*>(g_resources->getResource("wind_sound.wav", false));
    ASSERT_NE(effect, nullptr) << "the wind sound ships and is loaded at start";
    ASSERT_EQ(effect->getInstances().size(), 1u);
    simSoundeffectInstance* playing = effect->getInstances()[0];
    // Volume and pitch follow the speed (4 % for each metre per second).
    const float speed = sim.weather().getWindSpeed(origin);
    EXPECT_NEAR(playing->getVolume(), std::min(100.0f, speed * 4), 0.5f);
    EXPECT_NEAR(playing->getPitch(), speed * 4, 0.5f);
    EXPECT_FALSE(playing->isPaused());
    // The option switched off stops it; switched on again, it starts again.
    g_zarnOptions->default_windSound = false;
    sim.session->frames(3);
    EXPECT_TRUE(effect->getInstances().empty());
    g_zarnOptions->default_windSound = true;
    sim.session->frames(3);
    EXPECT_EQ(effect->getInstances().size(), 1u);
}

// At start the weather is made after the instruments and the flight recorder and before the
// message bar: it joins the program's updates between them, so that each step the instruments,
// the weather and the bar take their turns in that order.
TEST(WeatherInTheProgram, TheWeatherComesAfterTheInstrumentsAndBeforeTheMessageBar) {
    // The widgets and the recorder, installed as the program installs them.
    installWidgetServices();
    installRecorderServices();
    freshProgram fresh("");
    weatherProgram& sim = fresh.sim;
    ASSERT_TRUE(sim.session->started());
    ASSERT_NE(g_windCompass, nullptr);
    ASSERT_NE(g_messageBar, nullptr);
    const std::list<simUpdateObject*>& updates = sim.app().getUpdateObjects();
    auto turn = [&updates](const simUpdateObject* object) {
        auto found = std::find(updates.begin(), updates.end(), object);
        return found == updates.end() ? -1 : int(std::distance(updates.begin(), found));
    };
    const int compass = turn(g_windCompass), weather = turn(sim.app().weather), bar = turn(g_messageBar);
    ASSERT_GE(compass, 0);
    ASSERT_GE(weather, 0);
    ASSERT_GE(bar, 0);
    EXPECT_LT(compass, weather);
    EXPECT_LT(weather, bar);
}

// A program that hosts a session keeps its weather as it does alone (the other pilots take it
// from the host): a set-up the pilot finishes on the weather screen blows at once, and its
// thermals rise.
TEST(WeatherInTheProgram, AHostsWeatherScreenSetsTheWeatherThatBlows) {
    netMemoryNetwork network;
    netMemoryNetwork::install(&network);
    network.setNextPeerAddress("127.0.0.1");
    {
        testSupport::tempFolder folder;
        testSupport::messageBoxRecorder boxes;
        weatherProgram sim(folder.path(), "options.weather_thermal_strength = 0\noptions.multiplayer_pilotName = \"Me\"\n",
                           true, "host");
        ASSERT_TRUE(sim.session->started());
        sim.session->frames(30);
        ASSERT_NE(g_zarnNetwork->getServer(), nullptr) << "this program hosts the session";
        ASSERT_NE(g_zarnNetwork->getClient(), nullptr);
        EXPECT_TRUE(sim.weather().thermals.empty());
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_setupWeather",
                                                        {"mainMenuBar", "gui_menu_flyingsite_weather_change"}));
        sim.session->frames(5);
        auto* list = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_weatherSetups"));
        ASSERT_NE(list, nullptr);
        list->selectItem("Thermal soaring");
        sim.session->frames(2);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_setupWeather_finished", {}));
        sim.session->frames(20);
        EXPECT_FLOAT_EQ(g_zarnOptions->getUserWeather().thermalStrength, 70);
        EXPECT_FLOAT_EQ(sim.weather().userConditions.thermalStrength, 70) << "the set-up blows";
        EXPECT_EQ(sim.weather().thermals.size(), 3u) << "its thermals rise";
    }
    netMemoryNetwork::install(nullptr);
}
