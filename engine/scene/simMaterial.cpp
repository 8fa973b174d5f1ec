/*
 * Builds a surface from a geometry file's record or from defaults, and sends it to the renderer's
 * state cache. The record constructor resolves the textures, converts the colours and calls
 * updateColourFloats(), which derives the float colours and the device material; code that later
 * changes a colour or the eccentricity must call it again, since apply() does not. apply() makes
 * the material current before it binds the texture, because the texture step can read the current
 * material back. The two static function objects can be replaced, and a replacement serves every
 * material.
 */
#include "engine/scene/simMaterial.h"

#include "engine/core/simApplication.h"
#include "engine/core/simResource.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"

namespace {

simRendererState* theState() {
    return (g_graphics && g_graphics->renderer) ? g_graphics->renderer->state : nullptr;
}

simVector4 floatsOf(const simColour& c) {
    return {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}

gfxColourValue deviceColour(const simVector4& v) { return {v.x, v.y, v.z, v.w}; }

void setColour(simColour& c, int r, int g, int b, int a) {
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
}

void colourFromFile(simColour& c, const float* rgb) {
    c.red = static_cast<int>(rgb[0] * 255.0f);
    c.green = static_cast<int>(rgb[1] * 255.0f);
    c.blue = static_cast<int>(rgb[2] * 255.0f);
    c.alpha = 255;
}

}  // namespace

std::function<void(const simTextureBinding*, int)> simMaterial::applyTexture = [](const simTextureBinding* t, int stage) {
    // A null binding also fails this cast and goes on to the code below, which then sets a null
    // texture.
    if (const auto* texture = dynamic_cast<const simTexture*>(t)) {
        const_cast<simTexture*>(texture)->apply(stage);
        return;
    }
    // A texture of another kind: bound as a texture without alpha would be.
    simRendererState* s = theState();
    if (!s) return;
    if (stage == 0) {
        // Blend mode 2 is left as it stands; otherwise alpha blending follows the current
        // material's transparency, and is off when no material is current.
        if (s->getState(simRenderState_blendMode) != 2) {
            // The state holds the address as a simMaterialBinding, the type apply() stored it as,
            // so it must be read back as that same type before the cast down to simMaterial.
            const auto* current = dynamic_cast<const simMaterial*>(
                reinterpret_cast<const simMaterialBinding*>(s->getState(simRenderState_material)));
            s->setState(simRenderState_alphaBlend, current && current->transparency > 0 ? 1 : 0);
            s->setState(simRenderState_blendMode, 0);
        }
        s->setState(simRenderState_texture0, t);
    } else if (stage >= 1 && stage <= 3) {
        s->setState(simRenderState_texture0 + stage, t);
    }
};

std::function<const simTextureBinding*(const std::string&)> simMaterial::findTexture = [](const std::string& n) {
    simResource* r = g_resources ? g_resources->getResource(n, false) : nullptr;
    // A resource of another kind under this name fails the cast and counts as not found.
    return dynamic_cast<const simTextureBinding*>(r);
};

void simMaterial::_defaultColours() {
    setColour(diffuse, 1, 1, 1, 1);
    setColour(specular, 0, 0, 0, 1);
    setColour(emissive, 0, 0, 0, 1);
    setColour(ambient, 0, 0, 0, 1);
}

simMaterial::simMaterial() {
    _defaultColours();
    updateColourFloats();
    if (g_application) g_application->setStatus(true, "success");
}

simMaterial::simMaterial(simGeometry& geometry, const simMaterialRecord& record) {
    _defaultColours();
    name = record.name;
    for (const std::string& textureName : record.textureNames) {
        // The empty slot keeps its place, so the later textures keep the indices the record gave
        // them.
        if (textureName == "none") {
            textures.push_back(nullptr);
            continue;
        }
        // The shared "textures" folder first, then the whole search (the model's own folder
        // included); only a texture that neither finds is reported missing.
        if (g_resources &&
            !g_resources->loadResource(&geometry, "textures", textureName, geometry.getOptions(), false, true, 0))
            g_resources->loadResource(&geometry, "", textureName, geometry.getOptions(), true, true, 0);
        // The look-up decides, not the results of the loads: it uses the file name without its
        // folder, and without a resource manager it gives null and ends in the failure below.
        const simTextureBinding* found = findTexture(utils::getFileName(textureName));
        if (!found) {
            if (g_application)
                g_application->setStatus(false,
                                         "Error loading geometry - a texture resource was not located\n"
                                         "You may need to reinstall CorvaneSim");
            // The textures found so far stay in the list, but the record's colours and scalars are
            // not read, so callers have to test isComplete().
            complete = false;
            return;
        }
        textures.push_back(found);
    }
    // Only a record without texture names gets here with an empty list; a single "none" has
    // already added a null entry and stays untextured.
    if (textures.empty()) textures.push_back(findTexture("white.bmp"));
    colourFromFile(diffuse, record.diffuse);
    colourFromFile(emissive, record.emissive);
    colourFromFile(ambient, record.ambient);
    colourFromFile(specular, record.specular);
    incandescence = record.incandescence;
    transparency = record.transparency;
    glow = record.glow;
    specularRolloff = record.specularRolloff;
    eccentricity = record.eccentricity;
    reflectivity = record.reflectivity;
    effect = nullptr;
    updateColourFloats();
    if (g_application) g_application->setStatus(true, "success");
}

simMaterial::~simMaterial() {
    // The cache would otherwise keep the address of a destroyed material. The cast matches the one
    // in apply(), so both hand over the same address.
    if (simRendererState* s = theState()) s->forget(static_cast<const simMaterialBinding*>(this));
}

void simMaterial::updateColourFloats() {
    diffuseFloats = floatsOf(diffuse);
    ambientFloats = floatsOf(ambient);
    specularFloats = floatsOf(specular);
    emissiveFloats = floatsOf(emissive);
    deviceMaterial.diffuse = deviceColour(diffuseFloats);
    deviceMaterial.ambient = deviceColour(ambientFloats);
    deviceMaterial.specular = deviceColour(specularFloats);
    deviceMaterial.emissive = deviceColour(emissiveFloats);
    // A smaller eccentricity gives a higher power: 0.25 gives 20, 0.5 gives 10. Zero is kept out
    // of the division and gives power 0.
    deviceMaterial.power = eccentricity != 0 ? 5.0f / eccentricity : 0.0f;
}

void simMaterial::apply() {
    simRendererState* s = theState();
    if (!s) return;
    s->setState(simRenderState_material, static_cast<const simMaterialBinding*>(this));
    if (!textures.empty()) {
        s->setState(simRenderState_mipFilter, 2);
        // An empty first slot unbinds the texture directly, without the blend changes that
        // applyTexture can make.
        if (!textures[0]) s->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
        else applyTexture(textures[0], 0);
    }
    // Truncated to a whole factor: 0.5 gives 127, and a reflectivity of 0.003 gives 0 and so turns
    // the factor mode off.
    int factor = static_cast<int>(reflectivity * 255.0f);
    if (factor != 0) {
        s->setState(simRenderState_textureFactorMode, 1);
        s->setState(simRenderState_textureFactorAlpha, factor);
    } else {
        s->setState(simRenderState_textureFactorMode, 0);
        s->setState(simRenderState_textureFactorAlpha, 0);
    }
    // Comes after the texture because applyTexture can write this state too. It also covers an
    // empty first slot and blend mode 2, where the fallback above leaves blending alone.
    if (transparency > 0) s->setState(simRenderState_alphaBlend, 1);
    if (effect) s->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(effect));
}

void simMaterial::setTexture(const simTextureBinding* texture, int i) {
    if (i == 0 && textures.empty()) {
        textures.push_back(texture);
        return;
    }
    // Apart from that first append the list never grows here, so index 1 on an empty list is
    // ignored.
    if (i < 0 || i >= static_cast<int>(textures.size())) return;
    textures[i] = texture;
}

const simTextureBinding* simMaterial::getTexture(int i) const {
    // Null can mean an index outside the list or an empty slot inside it; callers cannot tell the
    // two apart.
    if (i < 0 || i >= static_cast<int>(textures.size())) return nullptr;
    return textures[i];
}
