#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxCollisionSet.h"
#include "app/site/vxFlyingSite_spotList.h"
#include "app/site/vxFlyingSite_water.h"
#include "engine/core/simColour.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simDeviceDependantObject.h"
#include "platform/gfx/math/simMatrix.h"

class simLight;
class vxFlyingSite_flag;
class simTexture;
class vxSiteHost;

// The loaded flying site: its title and panorama description, the environment cube map, the
// sun, the start positions, the static collision objects, the water and the site's own wind.
// While it is the application's site it crashes models that come down at the pilot's
// standpoint. There is at most one; the application holds it.
class vxFlyingSite : public simSafeDeleteObject, public simUpdateObject, public simDeviceDependantObject {
public:
    static constexpr const char* magic = "VELMORASTANDEX FLYING SITE";
    enum loadResult { loaded = 0, notASiteFile = 1, notOpened = 2 };

    explicit vxFlyingSite(vxSiteHost* host = nullptr);
    ~vxFlyingSite() override;
    std::string getTypeName() const override { return "vxFlyingSite"; }

    // Loads the site file at the full path: 0 loaded, 1 not a flying-site file (or damaged),
    // 2 the file could not be opened.
    int load(const std::string& path);
    // The same from the file's bytes already in memory (path names the file and its folder).
    int loadFromMemory(const std::string& path, std::string bytes);
    std::string getTitle() const { return title; }
    void update() override;
    // Draws the site for one camera pass: the panorama and the sky grid, the water's depth
    // surface, the collision mask pass of its ground and skyline, the water, the ground
    // markings of the active modes (through the host) and the flags and windsock.
    void render();

    // The panorama: (re)loads the six faces at the quality the options ask for, draws every
    // loaded face once so that it is resident, draws the cube around the camera, the azimuth
    // and elevation grid, and the sun's glow.
    void reloadPanorama();
    void precachePanorama();
    void renderPanorama();
    // Whether the panorama fills the whole view behind the scene: all six pictures of its cube
    // are loaded. Otherwise what it leaves uncovered is cleared every frame.
    bool panoramaCoversView() const;
    void renderSkyOrientation();
    void renderSunGlow();
    // Asks the host for the scene's glow pass when the sun glow is on, or on a dark site when
    // the glows are on, and switches it off otherwise (the options as they are now).
    void applyGlowOptions();
    // The file name of face i in the folder prefix: in high mode the last five characters (the
    // extension and the character before its dot) become "#high<i + 1>.dds"; a name shorter
    // than five characters is used unchanged.
    static std::string panoramaFaceFile(const std::string& name, int face, bool high);
    // A name from the site file that is used as a file name inside the site's folder: not empty,
    // no '/', '\\', ':', "..", or control bytes.
    static bool isPlainFileName(const std::string& name);
    // Device resets: the water's ripple target goes before the reset and comes back after it,
    // and the panorama is drawn once again so that it is resident.
    void onDeviceReset() override;
    void onDeviceRestoreEnd() override;

    // Flags and the windsock: the windsock at the start position "windsock" when the options
    // show it and the sun is not a point light; six layout flags around the "spot" position in
    // layout mode 2. Both are called by the loader, createFlags also when the mode changes.
    void createWindsock();
    vxSiteHost* getHost() const { return host; }
    void createFlags();
    // The first flag of that name that is not queued for deletion; null when none.
    vxFlyingSite_flag* findFlag(const std::string& name) const;
    void renderFlags();
    std::vector<vxFlyingSite_flag*> flags;  // each deletes itself through the safe-delete queue

    // The model of scale r is crashed when it is within 75 r (r at most 4) of the origin on the
    // ground plane and below 200.
    static bool isInCrashZone(const simVector3& position, float scale);

    vxFlyingSite_water water;
    vxCollisionSet collision;
    vxFlyingSite_spotList spots;

    int32_t reservedWord = 1;
    int32_t panoramaKind = 0;
    std::string faceNames[6] = {"[No image]", "[No image]", "[No image]", "[No image]", "[No image]", "[No image]"};
    simTexture* faceTextures[6] = {};  // not owned: the resource cache holds them
    std::string imageName = "[No image]";
    simTexture* imageTexture = nullptr;  // panorama kind 1 never loads it
    std::string cubeMapName;
    simTexture* cubeMap = nullptr;  // not owned: the resource cache holds it
    simVector3 siteVector;
    simMatrix panoramaMatrix;
    int32_t panoramaResolution = 1;
    std::unique_ptr<simLight> sunLight;
    simColour diffuse, ambient, specular;
    simVector3 sunVector;
    uint8_t dark = 0;
    uint8_t lightType = 0;
    std::string path, title, fileName, secondText;
    bool hasSiteWeather = false;
    // An indoor site: the competitions and training exercises that need open sky refuse it.
    // The site file has no field for it, so every site read from a file is an outdoor one.
    bool indoor = false;

private:
    // Loads the texture file at the full path (search base 3, this site its parent) into the
    // collection, whichever collection the caller has made current, and returns it when the
    // site now holds it; null when the file is not there or did not load. A texture of the same
    // file name that another site loaded and let go is never taken: it is freed with that site.
    simTexture* loadOwnTexture(const std::string& path, const std::string& options, const std::string& collection);
    int _parse(std::string bytes);
    int _damaged();
    vxSiteHost* host;
    // The resource collections of the textures the site loads from its own folder, named for
    // this site alone: its cube map, and its panorama's faces, which are let go whenever the
    // panorama is loaded again (another scenery quality). Both are let go with the site.
    std::string textureCollection, panoramaCollection;
};
