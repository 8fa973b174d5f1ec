#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/render/simIndexBuffer.h"
#include "engine/render/simVertexBuffer.h"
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

// A triangle list's triangles, each as its three corners' bytes, in no order.
inline std::multiset<std::string> trianglesOf(const std::vector<unsigned char>& list) {
    constexpr size_t size = 3 * vxCollisionSet::vertexSize;
    std::multiset<std::string> triangles;
    for (size_t t = 0; t + size <= list.size(); t += size)
        triangles.insert(std::string(reinterpret_cast<const char*>(list.data() + t), size));
    return triangles;
}

// The ground's triangles as its indexed buffer draws them (empty without one).
inline std::multiset<std::string> indexedGroundTriangles(const vxCollisionSet& set) {
    std::multiset<std::string> triangles;
    if (!set.groundBuffer || !set.groundIndices) return triangles;
    constexpr size_t size = vxCollisionSet::vertexSize;
    const size_t vertexCount = size_t(set.groundBuffer->getVertexCount());
    auto* vertices = static_cast<const unsigned char*>(set.groundBuffer->lock(0, 0, -1));
    if (!vertices) return triangles;
    std::vector<unsigned char> shared(vertices, vertices + vertexCount * size);
    set.groundBuffer->unlock();
    void* data = set.groundIndices->lock(0, -1);
    if (!data) return triangles;
    const bool wide = set.groundIndices->getIndexSize() == 4;
    const int count = set.groundIndices->getIndexCount();
    std::string triangle;
    for (int i = 0; i < count; ++i) {
        const size_t index = wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
        if (index >= vertexCount) continue;
        triangle.append(reinterpret_cast<const char*>(shared.data() + index * size), size);
        if (i % 3 == 2) {
            triangles.insert(triangle);
            triangle.clear();
        }
    }
    set.groundIndices->unlock();
    return triangles;
}

}  // namespace siteTest
