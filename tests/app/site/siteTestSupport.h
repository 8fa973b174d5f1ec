#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/scene/simLight.h"
#include "tests/support/physicsTestWorld.h"
#include "tests/support/testSupport.h"
#include "tools/siteWriter/vxfSiteWriter.h"

// Shared scaffolding of the flying-site suites: the physics world with an application on a
// manual clock, a host that plays the application around the site (models in slots, options,
// stored starts, the weather), and fixture sites made with the site writer.
namespace siteTest {

using vxfWriter::vec3;

class host : public vxSiteHost {
public:
    vxWeather* getWeather() override { return weather; }
    void setFlyingSite(vxFlyingSite* s) override { site = s; }
    vxFlyingSite* getFlyingSite() override { return site; }
    bool getModel(int slot, simVector3& position, float& scale) override {
        auto it = models.find(slot);
        if (it == models.end()) return false;
        position = it->second.first;
        scale = it->second.second;
        return true;
    }
    void crashModel(int slot, int kind) override { crashes.push_back(slot * 10 + kind); }
    vxSiteOptions getOptions() override { return options; }
    vxFlyingSiteSpot getStoredStart(int pilot) override {
        auto it = storedStarts.find(pilot);
        return it == storedStarts.end() ? vxFlyingSiteSpot() : it->second;
    }
    bool getModeStartPosition(int, int, vxFlyingSiteSpot& spot) override {
        if (!modeActive) return false;
        spot = modeSpot;
        return true;
    }
    bool isSessionHost() override { return sessionHost; }
    bool isSessionClient() override { return sessionClient; }
    void sendMessage(const std::vector<uint8_t>& bytes) override { sent.push_back(bytes); }
    bool isPausedOrHeld() override { return paused; }
    void setMenuItemEnabled(const std::string& key, bool enabled) override { menu[key] = enabled; }
    void setGlowEnabled(bool enabled) override { glow = enabled ? 1 : 0; }

    vxWeather* weather = nullptr;
    vxFlyingSite* site = nullptr;
    std::map<int, std::pair<simVector3, float>> models;
    std::vector<int> crashes;
    vxSiteOptions options;
    std::map<int, vxFlyingSiteSpot> storedStarts;
    bool modeActive = false;
    vxFlyingSiteSpot modeSpot;
    bool sessionHost = false, sessionClient = false, paused = false;
    std::vector<std::vector<uint8_t>> sent;
    std::map<std::string, bool> menu;
    int glow = -1;
};

// The physics world, a host with its weather, and a folder for site files.
class world : public physicsTest::world {
public:
    world() {
        weatherObject = std::make_unique<vxWeather>(&siteHost, false);
        siteHost.weather = weatherObject.get();
    }
    ~world() {
        site.reset();
        weatherObject.reset();
    }
    // Writes the site and loads it into a fresh site object; the load's result.
    int load(const vxfWriter::site& description, const std::string& name = "fixture.vxf") {
        return loadBytes(vxfWriter::encode(description), name);
    }
    int loadBytes(const std::string& bytes, const std::string& name = "fixture.vxf") {
        testSupport::writeFile(folder.file(name), bytes);
        site.reset();
        site = std::make_unique<vxFlyingSite>(&siteHost);
        return site->load(folder.file(name));
    }
    // The resting height of a dropped body after n steps.
    host siteHost;
    std::unique_ptr<vxWeather> weatherObject;
    std::unique_ptr<vxFlyingSite> site;
};

// A small site: a flat height map at height 0 (9 x 9 cells over 80 m), a runway surface area,
// three start positions, a marker and the site's wind.
inline vxfWriter::site fixtureSite() {
    vxfWriter::site s;
    s.title = "Fixture field";
    s.description = "A field for the tests";
    for (int i = 0; i < 6; ++i) s.faces[i] = "face" + std::to_string(i) + ".png";
    s.cubeMap = "fixturecubemap.dds";
    s.spots.push_back({"default 1", 1, {-1000, 0, 2000}, {0, 1.5f, 0}});
    s.spots.push_back({"default 2", 1, {1000, 0, 2000}, {0, -1.5f, 0}});
    s.spots.push_back({"spot", 5, {0, 0, 2000}, {}});
    std::vector<float> heights(81, 0.0f);
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {0, 0, 0}, {8000, 0, 8000}, 9, heights));
    s.objects.push_back(vxfWriter::makeRectangleArea("runway", 0, 4, 0, 0, 2000, 4000, 1000, 0));
    vxfWriter::object marker;
    marker.kind = vxfWriter::object::marker;
    marker.name = "windsock";
    s.objects.push_back(marker);
    s.hasWeather = true;
    s.windSpeed = 3;
    s.windRotation = {0, 0, 0};
    return s;
}

inline void putInt(std::string& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
inline void putFloat(std::string& bytes, size_t at, float v) { std::memcpy(&bytes[at], &v, 4); }

}  // namespace siteTest
