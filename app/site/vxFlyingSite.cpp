/*
 * Reads a flying-site file into a site and then runs that site each frame. Both loaders store the
 * path and hand the raw bytes to one parser, which walks them strictly in file order, gives the
 * collision, spots and water members their own blocks in turn, and stops at the first read that
 * fails. The site registers with its host on construction and deregisters on destruction, so two
 * sites can overlap while one replaces the other. Per frame, update advances the water and tests
 * the models against the crash zone, while render draws the layers in a fixed order.
 */
#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_flag.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/site/vxSiteFileReader.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResource.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simTexture.h"

namespace {

// Site files larger than this are not read (their images are a few megabytes).
constexpr std::streamoff largestSiteFile = 256ll * 1024 * 1024;

// Null when the graphics or its renderer is absent, so callers test the result before using it.
simRendererState* rendererState() {
    return g_graphics && g_graphics->renderer ? g_graphics->renderer->state : nullptr;
}

// The colour is set only after all four integers were read; a failed read leaves it as it was.
bool readColour(vxSiteFileReader& r, simColour& colour) {
    int32_t a, red, g, b;
    if (!r.readInt(a) || !r.readInt(red) || !r.readInt(g) || !r.readInt(b)) return false;
    colour.set(a, red, g, b);
    return true;
}

}  // namespace

// Makes the given collection current just for the load, so that destroying that collection later
// releases the texture. The previous collection is put back before the result is looked at, so a
// failed load does not leave later resources landing in this site's collection. The pointer
// returned is borrowed: the cache owns the texture.
simTexture* vxFlyingSite::loadOwnTexture(const std::string& path, const std::string& options,
                                         const std::string& collection) {
    if (!g_resources) return nullptr;
    const std::string current = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection(collection);
    const bool found = g_resources->loadResource(this, "", path, options, true, true, 3);
    g_resources->setCurrentCollection(current);
    if (!found) return nullptr;
    // The cache made the texture with this site as its parent, or handed this site the cached
    // texture of that name; either way the site is among its parents now. Anything else found
    // by the name alone belongs to someone else.
    auto* texture = dynamic_cast<simTexture*>(g_resources->getResource(utils::getFileName(path), true));
    if (!texture || std::find(children.begin(), children.end(), texture) == children.end()) return nullptr;
    return texture;
}

// Accepts a bare file name only, since the caller joins it to the site's folder. Two dots are
// refused anywhere, so "sky..dds" fails as well as "../sky.dds". The characters are taken as
// unsigned so that bytes above 127 do not turn negative and get caught by the control-character
// test.
bool vxFlyingSite::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':') return false;
    return name.find("..") == std::string::npos;
}

vxFlyingSite::vxFlyingSite(vxSiteHost* h) : collision(h), spots(h), host(h) {
    // The old site still holds its textures while its successor loads: each site's collections
    // have names of their own.
    static unsigned sitesMade = 0;
    // The first site made gets "vxFlyingSite_1" and "vxFlyingSite_1_panorama", the next one
    // "vxFlyingSite_2" and so on; the counter is shared by all sites of the process.
    textureCollection = "vxFlyingSite_" + std::to_string(++sitesMade);
    panoramaCollection = textureCollection + "_panorama";
    water.site = this;
    if (host) host->setFlyingSite(this);
}

vxFlyingSite::~vxFlyingSite() {
    simLog("Destroying flying site :" + title + "...");
    if (g_graphics) {
        sunLight.reset();
        simRendererState* state = rendererState();
        // The state is cleared only while it still holds this site's cube map, because a successor
        // may have put its own there already. The cast to the binding type comes before the
        // conversion to an integer since the state stores that base pointer, whose address may
        // differ from the texture's.
        if (cubeMap && state &&
            state->getState(simRenderState_environmentMap) ==
                reinterpret_cast<uintptr_t>(static_cast<const simTextureBinding*>(cubeMap)))
            state->setState(simRenderState_environmentMap, static_cast<const simTextureBinding*>(nullptr));
    }
    sunLight.reset();
    for (vxFlyingSite_flag* flag : flags) delete flag;
    flags.clear();
    // What the site loaded from its own folder goes with it: the cache deletes each texture that
    // nothing else holds at its next collection.
    if (g_resources) {
        g_resources->destroyCollection(panoramaCollection);
        g_resources->destroyCollection(textureCollection);
    }
    // A successor registers itself in its constructor, so an old site destroyed afterwards must
    // leave the host's pointer alone.
    if (host && host->getFlyingSite() == this) host->setFlyingSite(nullptr);
    simLog("done\n");
}

// A cylinder around the origin: its radius is 75 times the scale, with the scale capped at 4, and
// its top is at 200 whatever the scale. At scale 2 the radius is 150, at scale 6 it is 300. There
// is no lower limit on the height.
bool vxFlyingSite::isInCrashZone(const simVector3& p, float scale) {
    float r = std::min(scale, 4.0f);
    float d = std::sqrt(p.x * p.x + p.z * p.z);
    return d < 75.0f * r && p.y < 200.0f;
}

void vxFlyingSite::update() {
    if (isQueued()) return;
    updateDeltaTime();
    // The water moves on even without a host, which then counts as not paused; only the crash test
    // below needs one.
    water.update(static_cast<float>(getDeltaTime()), host && host->isPausedOrHeld());
    if (!host) return;
    for (int slot = 0; slot < 4; ++slot) {
        simVector3 p;
        float scale = 1;
        // The position and scale are used only when getModel reports a model in the slot.
        if (host->getModel(slot, p, scale) && isInCrashZone(p, scale)) host->crashModel(slot, 1);
    }
}

// The panorama comes first because renderMask draws the ground and skyline over it. Without a
// camera the view keeps its default position, and a missing water texture or lighting effect stays
// null, which maskView allows.
void vxFlyingSite::render() {
    renderPanorama();
    renderSkyOrientation();
    vxCollisionSet::maskView view;
    if (g_graphics && g_graphics->currentCamera) view.cameraPosition = g_graphics->currentCamera->getPosition();
    view.panoramaMatrix = panoramaMatrix;
    view.lightingEffect = host ? host->getLightingEffect() : nullptr;
    if (g_resources)
        view.waterTexture = dynamic_cast<simTexture*>(g_resources->getResource("waterTexture_001.bmp", false));
    water.renderSurface();
    collision.renderMask(view);
    water.render();
    if (host) host->renderGroundMarkings();
    renderFlags();
}

void vxFlyingSite::onDeviceReset() { water.releaseRippleTarget(); }

void vxFlyingSite::applyGlowOptions() {
    if (!host) return;
    vxSiteOptions options = host->getOptions();
    // Sun glow turns the effect on at any site, the general glow option only at a dark one. The
    // dark flag must therefore be set before this is called, as _parse does.
    host->setGlowEnabled(options.sunGlow || (dark && options.glows));
}

// Counterpart of onDeviceReset: makes the ripple target released there again, at the quality the
// water is drawn at now.
void vxFlyingSite::onDeviceRestoreEnd() {
    water.createRippleTarget(this, water.currentQuality());
    precachePanorama();
}

// Returns the error code so that a failed read can end the parser in one statement. Members read
// before the damage keep their new values, so the caller has to go by the code returned.
int vxFlyingSite::_damaged() {
    simLog("ERROR: Flying site is invalid or corrupt\n");
    // Wind areas this file had added go with it.
    if (vxWeather* weather = host ? host->getWeather() : nullptr) weather->clearWindAreas();
    return notASiteFile;
}

int vxFlyingSite::load(const std::string& fullPath) {
    simLog("Loading flying-site:\n");
    path = fullPath;
    size_t slash = fullPath.find_last_of("/\\");
    fileName = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    simLog("  " + fullPath + "\n");

    std::ifstream file(fullPath, std::ios::binary);
    if (!file) {
        simLog("ERROR: Flying site file not found\n");
        return notOpened;
    }
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    std::string bytes;
    // A failed tellg gives -1, which counts as unreadable here.
    bool readable = length >= 0 && length <= largestSiteFile;
    if (readable) {
        bytes.resize(static_cast<size_t>(length));
        readable = length == 0 || bool(file.read(&bytes[0], length));
    }
    file.close();
    // Contents that could not be read, or are too large, go on as empty bytes and are judged by
    // the parser's magic text check; notOpened is kept for a file that does not open.
    return _parse(readable ? std::move(bytes) : std::string());
}

// Opens no site file, but the path still matters: the parser looks for the cube map in its folder.
int vxFlyingSite::loadFromMemory(const std::string& fullPath, std::string bytes) {
    path = fullPath;
    size_t slash = fullPath.find_last_of("/\\");
    fileName = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    return _parse(std::move(bytes));
}

int vxFlyingSite::_parse(std::string bytes) {
    const std::string& fullPath = path;
    const size_t slash = fullPath.find_last_of("/\\");
    vxWeather* weather = host ? host->getWeather() : nullptr;
    simLog("  Clearing thermals...");
    if (weather) weather->clearThermals();
    simLog("done\n");
    simLog("  Clearing wind areas...");
    if (weather) weather->clearWindAreas();
    simLog("done\n");
    vxSiteFileReader r(std::move(bytes));

    std::string magicText;
    if (!r.readText(magicText, 32) || magicText != magic) return _damaged();

    if (!r.readInt(reservedWord) || !r.readText(title, 256) || !r.readText(secondText, 256) ||
        !r.readInt(panoramaKind) || !r.readByte(lightType))
        return _damaged();
    // Kind 0 stores a name per face and kind 1 a single image name. Any other kind stores none, so
    // the next field follows directly.
    if (panoramaKind == 0) {
        for (auto& face : faceNames)
            if (!r.readText(face, 256)) return _damaged();
    } else if (panoramaKind == 1) {
        if (!r.readText(imageName, 256)) return _damaged();
    }

    if (!r.readFloat3(siteVector) || !r.readMatrix(panoramaMatrix) || !r.readText(cubeMapName, 256)) return _damaged();
    if (g_resources && isPlainFileName(cubeMapName)) {
        std::string folder = fullPath.substr(0, slash == std::string::npos ? 0 : slash);
        // Search base 3: the name carries the site's folder.
        cubeMap = loadOwnTexture(folder + "/" + cubeMapName, "noMipmaps | cubemap | managedResourcePool",
                                 textureCollection);
        // A cube map that cannot be found is only logged; the site still loads.
        if (cubeMap) {
            if (simRendererState* state = rendererState())
                state->setState(simRenderState_environmentMap, static_cast<const simTextureBinding*>(cubeMap));
        } else {
            simLog("ERROR: Cubemap not located = " + folder + "/" + cubeMapName + "\n");
        }
    } else if (!cubeMapName.empty()) {
        simLog("ERROR: Cubemap not located = " + cubeMapName + "\n");
    }

    if (!readColour(r, ambient) || !readColour(r, diffuse) || !readColour(r, specular)) return _damaged();
    simVector3 sun;
    if (!r.readFloat3(sun)) return _damaged();
    // Keeps the direction but sets the length to 5000, so a stored (0, 3, 4) becomes (0, 3000,
    // 4000). The result serves as the light's position, and its negative, pointing back at the
    // origin, as the light's direction.
    sunVector = simVec3Normalize(sun) * 5000.0f;
    if (!std::isfinite(sunVector.x) || !std::isfinite(sunVector.y) || !std::isfinite(sunVector.z))
        sunVector = simVector3(0, 5000, 0);

    simVector3 sunDirection = -sunVector;
    sunLight = std::make_unique<simLight>("sunlight", lightType == 0 ? simLight::directionalLight : simLight::pointLight,
                                          &sunVector, &sunDirection, 5000.0f, 1.0f, &diffuse, &specular, &ambient);
    // Judged by the brightest diffuse channel: (74, 20, 10) is dark, (75, 0, 0) is not.
    dark = std::max(diffuse.red, std::max(diffuse.green, diffuse.blue)) < 75 ? 1 : 0;
    // The shadow map's projection: orthographic, right-handed, 2500 x 2500, depth 1 to 5000.
    simMatrix projection = simMatrixOrthoLH(2500, 2500, 1, 5000);
    // Flipping the depth scale makes the view look along negative z: -1 maps to depth 0 and -5000
    // to depth 1.
    projection.m[2][2] = -projection.m[2][2];
    sunLight->setProjection(projection);

    if (!spots.read(r)) return _damaged();
    if (!collision.read(r, this)) return _damaged();
    if (!water.read(r)) return _damaged();
    // The ripple target and the reflections follow the quality the water is drawn at: the
    // option, or "Low" without a shadow map or pixel shaders 2.0.
    water.createRippleTarget(this, water.currentQuality());
    // Reflections of the scene in the water: on with water drawn at "High" (and reflections
    // allowed), off otherwise; the plane is the water's, or the ground plane. A water whose
    // mask could not be made leaves them as they were.
    if (g_scene && !water.maskFailed) {
        g_scene->reflector.setPlane(water.hasWater ? water.waterPoint : simVector3(0, 0, 0), simVector3(0, 1, 0));
        water.switchReflections(water.currentQuality());
    }

    uint8_t hasWeather = 0;
    if (!r.readByte(hasWeather)) return _damaged();
    vxWeatherConditions conditions;
    if (hasWeather) {
        float discarded, windSpeed;
        simVector3 windRotation;
        // The two floats before the wind speed are read only to move the reader past them.
        if (!r.readFloat(discarded) || !r.readFloat(discarded) || !r.readFloat(windSpeed) ||
            !r.readFloat3(windRotation))
            return _damaged();
        // With row vectors the rotations apply in the order x, z, y. A zero rotation leaves the
        // base direction at (0, 0, 1).
        simMatrix M = simMatrixMultiply(simMatrixMultiply(simMatrixRotationX(windRotation.x),
                                                          simMatrixRotationZ(windRotation.z)),
                                        simMatrixRotationY(windRotation.y));
        conditions.baseDirection = simVec3TransformCoord(simVector3(0, 0, 1), M);
        conditions.baseSpeed = windSpeed;
        if (conditions.sanitise()) simLog("  Site wind out of range: limited\n");
    }
    hasSiteWeather = hasWeather != 0;
    if (host) host->setMenuItemEnabled("gui_menu_flyingsite_weather_useFieldWeather", hasSiteWeather);
    // Also done for a site without weather, with default conditions, so that those of the previous
    // site do not linger.
    if (weather) weather->setFlyingSiteConditions(conditions);

    applyGlowOptions();

    // Reached only after every block was read, since these steps work from the finished site.
    reloadPanorama();
    createWindsock();
    createFlags();
    simLog("Flying site created\n\n");
    if (g_application) g_application->setStatus(true, "success");
    return loaded;
}
