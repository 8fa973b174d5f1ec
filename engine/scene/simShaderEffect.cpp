/*
 * Turns the text of an effect file into device programs and draws with them. createFromText parses
 * the text, compiles every pass of every technique and picks one technique the device can run; the
 * setters then only store values, and beginPass hands the changed ones to the pass's program and
 * makes it current. Values that g_graphics keeps for the current object and light are pulled in
 * before a value is set or a pass begins, whenever their generation number has moved. The expected
 * order is applyRendererState, then beginPass and endPass for each pass, then end.
 */
#include "engine/scene/simShaderEffect.h"

#include <cstring>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simMaterial.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"

namespace {

struct version {
    int major, minor;
};
const version vertexVersions[] = {{3, 0}, {2, 0}, {1, 1}};
const version pixelVersions[] = {{3, 0}, {2, 0}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {0, 0}};

// The device offers a version when its major version is higher, or equal with a minor
// version that is not lower.
bool offers(int deviceMajor, int deviceMinor, const version& v) {
    return deviceMajor > v.major || (deviceMajor == v.major && deviceMinor >= v.minor);
}

// The light globals an effect may declare, in the order the effect keeps their values.
const char* const lightGlobalNames[10] = {"g_light_position",   "g_light_direction",      "g_light_diffuse",
                                          "g_light_ambient",    "g_light_specular",       "g_pixelAspectRatio",
                                          "g_light_viewMatrix", "g_light_viewProjMatrix", "g_shadow_mapSize",
                                          "g_shadow_mapTexelSize"};
}  // namespace

// The vertex version is the outer loop, so a better vertex version wins over a better pixel
// version. For base "glow" on a device with 2.0 for both, the names tried are glow_20_20,
// glow_20_14 and so on down to glow_20_00, and only then glow_11_20. If just glow_20_11 and
// glow_11_20 exist, the result is glow_20_11.
std::string simShaderEffect::selectTechnique(const std::string& base, int vMajor, int vMinor, int pMajor, int pMinor,
                                             const std::function<bool(const std::string&)>& exists) {
    for (const version& v : vertexVersions) {
        if (!offers(vMajor, vMinor, v)) continue;
        for (const version& p : pixelVersions) {
            if (!offers(pMajor, pMinor, p)) continue;
            std::string name = utils::format("%s_%d%d_%d%d", base.c_str(), v.major, v.minor, p.major, p.minor);
            if (exists(name)) return name;
        }
    }
    return std::string();
}

simShaderEffect::simShaderEffect(simResourceParent* p, const std::string& filePath, const std::string& opts)
    : simResource(p, filePath, opts), simDeviceDependantObject(false) {
    std::string bytes;
    if (!platformFiles::readFile(filePath, bytes)) {
        _reportFailure(gfxResultName(gfxErrNotAvailable), "the file could not be read");
        return;
    }
    createFromText(bytes);
}

simShaderEffect::~simShaderEffect() {
    if (registered && g_graphics) g_graphics->unregisterShaderEffect(this);
    // The renderer's state can refer to this effect by its binding base, so it is told before the
    // object goes. The cast matters with several base classes: the base part can lie at another
    // address than the object itself.
    if (g_graphics && g_graphics->renderer && g_graphics->renderer->state) 
        g_graphics->renderer->state->forget(static_cast<simShaderEffectBinding*>(this));
    _releasePrograms();
}

void simShaderEffect::_reportFailure(const std::string& errorName, const std::string& details) {
    std::string text = "simShaderEffect - creation failed: " + name + " = " + errorName;
    if (!details.empty()) simLog(text + "\n" + details + (details.back() == '\n' ? "" : "\n"));
    reportSeriousError(details.empty() ? text : text + "\n" + details);
}

// Releases the variants as well as the first builds, and takes a program off the device before
// releasing it if it is the current one. An entry is null where a compile failed or a variant was
// not needed. Clearing compiled makes applyRendererState, end and the taking of globals return
// early.
void simShaderEffect::_releasePrograms() {
    gfxDevice* d = currentDevice();
    for (auto& passes : techniquePrograms)
        for (program& p : passes) {
            for (build& b : p.builds) {
                if (!b.device) continue;
                if (d && d->getShaderProgram() == b.device) d->setShaderProgram(nullptr);
                b.device->release();
                b.device = nullptr;
            }
        }
    techniquePrograms.clear();
    compiled = false;
}

// Can be called again on a live effect: the old registration, programs and values go first, so a
// later failure leaves an empty effect and not a mix of old and new. True means that every pass
// compiled, but not that a technique was found; without one, technique stays -1 and beginPass does
// nothing.
bool simShaderEffect::createFromText(const std::string& text) {
    if (registered && g_graphics) g_graphics->unregisterShaderEffect(this);
    registered = false;
    _releasePrograms();
    values.clear();
    index.clear();
    for (value*& v : objectGlobalValues) v = nullptr;
    for (value*& v : lightGlobalValues) v = nullptr;
    technique = -1;
    techniqueName.clear();
    passCount = 0;

    if (!file.parse(text, name)) {
        _reportFailure(gfxResultName(gfxErrInvalidCall), file.errors);
        return false;
    }
    gfxDevice* d = currentDevice();
    if (!d) {
        _reportFailure(gfxResultName(gfxErrInvalidCall), "there is no graphics device");
        return false;
    }
    for (const auto& p : file.parameters) {
        // index maps a name to a position in values, since a pointer would not survive the
        // vector's growth. A new value has changedAt 1 and a new build has sentAt 0, so the first
        // draw sends the defaults too.
        value v;
        v.declared = p;
        std::memcpy(v.data, p.defaults, sizeof(v.data));
        index[p.name] = values.size();
        values.push_back(v);
    }
    // Every technique is compiled, as the effect compiler would; a fault in any fails the effect.
    std::string compilerText;
    // The loop goes on past a failing pass so that one report carries the messages of all that
    // failed. A failed pass still gets an entry, with a null program.
    for (const auto& t : file.techniques) {
        techniquePrograms.emplace_back();
        for (size_t i = 0; i < t.passes.size(); ++i) {
            gfxShaderProgram* out = nullptr;
            std::string messages;
            if (d->createShaderProgram(t.passes[i].vertex, t.passes[i].fragment, &out, &messages) != gfxOk || !out) {
                compilerText += utils::format("technique %s, pass %d:\n", t.name.c_str(), static_cast<int>(i)) + messages;
                if (!compilerText.empty() && compilerText.back() != '\n') compilerText += '\n';
            }
            program entry;
            entry.builds[0].device = out;
            auto tests = [&](const char* condition) {
                return t.passes[i].vertex.find(condition) != std::string::npos ||
                       t.passes[i].fragment.find(condition) != std::string::npos;
            };
            // A plain text search over the assembled source, prelude included: one mention in the
            // prelude marks every pass of the file, and a mention in a comment counts as well. A
            // pass that names neither condition skips _conditions when drawn and stays with its
            // first build.
            entry.tested = (tests(withoutShadowMapName) ? withoutShadowMap : 0u) |
                           (tests(whiteTexture0Name) ? whiteTexture0 : 0u);
            techniquePrograms.back().push_back(entry);
        }
    }
    if (!compilerText.empty()) {
        _releasePrograms();
        _reportFailure(gfxResultName(gfxErrInvalidCall), compilerText);
        return false;
    }
    compiled = true;
    for (auto& passes : techniquePrograms)
        for (program& p : passes) _bindSamplerStages(p.builds[0].device);

    // Without renderer caps the versions are 0.0, which offers no entry of the vertex table, so
    // the effect compiles but has no technique.
    const simRendererCaps* caps = g_graphics && g_graphics->renderer ? g_graphics->renderer->caps : nullptr;
    int vMajor = caps ? caps->vertexShaderMajor : 0, vMinor = caps ? caps->vertexShaderMinor : 0;
    int pMajor = caps ? caps->pixelShaderMajor : 0, pMinor = caps ? caps->pixelShaderMinor : 0;
    techniqueName = selectTechnique(options, vMajor, vMinor, pMajor, pMinor,
                                    [this](const std::string& n) { return file.findTechnique(n) != nullptr; });
    if (techniqueName.empty()) {
        reportSeriousError("simShaderEffect - technique not found: " + options);
    } else {
        for (size_t i = 0; i < file.techniques.size(); ++i)
            if (file.techniques[i].name == techniqueName) technique = static_cast<int>(i);
    }
    static const char* const objectGlobalNames[5] = {"g_worldMatrix", "g_viewProjMatrix", "g_worldViewProjMatrix",
                                                      "g_camera_position", "g_camera_lookVector"};
    // Taken only now that values has its final size; adding to the vector afterwards could leave
    // these pointers dangling. _takeObjectGlobals writes through them by position, so the order of
    // the names and its indices must change together.
    for (int i = 0; i < 5; ++i) objectGlobalValues[i] = _find(objectGlobalNames[i]);
    for (int i = 0; i < 10; ++i) lightGlobalValues[i] = _find(lightGlobalNames[i]);
    if (g_graphics) {
        g_graphics->registerShaderEffect(this);
        registered = true;
        // Object globals set before the effect existed are not its own.
        objectGlobalsTaken = g_graphics->objectGlobals.generation;
        lightGlobalsTaken = g_graphics->lightGlobals.generation;
    }
    return true;
}

// Samplers read the stages their textures are bound to.
void simShaderEffect::_bindSamplerStages(gfxShaderProgram* p) {
    for (const value& v : values)
        if (v.declared.type >= simShaderEffectFile::typeTexture2D) p->setInt(v.declared.name, v.declared.stage);
}

// Reads the effect's own copy of the shadow map size and the device's stage 0, so the globals must
// be taken over and the texture bound beforehand. With a white texture and no border address, a
// map size of 512 gives 2 and a size of 0 gives 3.
unsigned simShaderEffect::_conditions() const {
    unsigned set = 0;
    const value* size = lightGlobalValues[8];
    if (size && size->data[0] <= 0.0f) set |= withoutShadowMap;
    gfxDevice* d = currentDevice();
    if (const gfxTexture* t = d ? d->getTexture(0) : nullptr) {
        // Outside the texture a border address reads the border colour instead of a texel.
        bool border = false;
        for (uint32_t address : {gfxSamp::addressU, gfxSamp::addressV, gfxSamp::addressW})
            border = border || d->getSamplerState(0, address) == gfxTAddr::border;
        if (t->isOpaqueWhite() && (!border || d->getSamplerState(0, gfxSamp::borderColor) == 0xFFFFFFFFu))
            set |= whiteTexture0;
    }
    return set;
}

// set is a combination of condition bits from 1 to 3 and doubles as the index into builds. A
// variant is compiled on first use; a failure is marked in failed (for set 3 the bit 1 << 3 = 8),
// so it is not compiled again at every draw. Null tells beginPass to keep builds[0]. The technique
// and pass must already be in range.
simShaderEffect::build* simShaderEffect::_buildFor(int pass, unsigned set) {
    program& entry = techniquePrograms[technique][pass];
    if (entry.builds[set].device) return &entry.builds[set];
    gfxDevice* d = currentDevice();
    if ((entry.failed & (1u << set)) || !d) return nullptr;
    const simShaderEffectFile::pass& source = file.techniques[technique].passes[pass];
    std::string defines;
    // The defines go ahead of the source's #line markers, so they do not shift the line numbers in
    // compiler messages about the file's own code.
    if (set & withoutShadowMap) defines += std::string("#define ") + withoutShadowMapName + "\n";
    if (set & whiteTexture0) defines += std::string("#define ") + whiteTexture0Name + "\n";
    gfxShaderProgram* out = nullptr;
    std::string messages;
    if (d->createShaderProgram(defines + source.vertex, defines + source.fragment, &out, &messages) != gfxOk || !out) {
        // The pass keeps drawing with its first build, which reads the map's size and the texture itself.
        entry.failed |= 1u << set;
        const char* what = set == withoutShadowMap ? "without a shadow map"
                           : set == whiteTexture0  ? "for a white texture"
                                                   : "without a shadow map for a white texture";
        simLog("simShaderEffect - the build " + std::string(what) + " failed: " + name + "\n" + messages +
               (!messages.empty() && messages.back() == '\n' ? "" : "\n"));
        return nullptr;
    }
    _bindSamplerStages(out);
    entry.builds[set].device = out;
    return &entry.builds[set];
}

simShaderEffect::value* simShaderEffect::_find(const char* n) {
    auto it = index.find(n);
    return it == index.end() ? nullptr : &values[it->second];
}

// The setters call this before they store, so a value set explicitly for a global lands on top of
// the shared one and holds until the next generation. If only beginPass took the globals, it would
// overwrite that value. Generation 0 counts as nothing to take.
void simShaderEffect::_takeObjectGlobals() {
    if (!registered || !compiled || !g_graphics) return;
    const simGraphics::lightShaderGlobals& l = g_graphics->lightGlobals;
    // The light globals come before the object globals because the object part returns early when
    // its own generation has not moved.
    if (l.generation != lightGlobalsTaken && l.generation != 0) {
        lightGlobalsTaken = l.generation;
        const simVector4* vectors[5] = {&l.position, &l.direction, &l.diffuse, &l.ambient, &l.specular};
        for (int i = 0; i < 5; ++i) {
            const float f[4] = {vectors[i]->x, vectors[i]->y, vectors[i]->z, vectors[i]->w};
            _setValue(lightGlobalValues[i], f, 4, false);
        }
        _setValue(lightGlobalValues[5], &l.pixelAspectRatio, 1, false);
        _setValue(lightGlobalValues[6], l.viewMatrix.data(), 16, true);
        _setValue(lightGlobalValues[7], l.viewProjectionMatrix.data(), 16, true);
        _setValue(lightGlobalValues[8], &l.shadowMapSize, 1, false);
        _setValue(lightGlobalValues[9], &l.shadowMapTexelSize, 1, false);
    }
    const simGraphics::objectShaderGlobals& g = g_graphics->objectGlobals;
    if (g.generation == objectGlobalsTaken || g.generation == 0) return;
    objectGlobalsTaken = g.generation;
    _setValue(objectGlobalValues[0], g.world.data(), 16, true);
    _setValue(objectGlobalValues[1], g.viewProjection.data(), 16, true);
    _setValue(objectGlobalValues[2], g.worldViewProjection.data(), 16, true);
    if (g.hasCamera) {
        const float position[4] = {g.cameraPosition.x, g.cameraPosition.y, g.cameraPosition.z, g.cameraPosition.w};
        const float look[4] = {g.cameraLookVector.x, g.cameraLookVector.y, g.cameraLookVector.z, g.cameraLookVector.w};
        _setValue(objectGlobalValues[3], position, 4, false);
        _setValue(objectGlobalValues[4], look, 4, false);
    }
}

void simShaderEffect::_set(const char* n, const float* data, int count, bool matrix) {
    _takeObjectGlobals();
    _setValue(_find(n), data, count, matrix);
}

// Matrix data goes to matrix parameters alone, and a vector may fill a narrower parameter but not
// a wider one: four floats given to a float3 store the first three, while one float given to a
// float4 is dropped.
void simShaderEffect::_setValue(value* v, const float* data, int count, bool matrix) {
    if (!v) return;
    int components = simShaderEffectFile::componentCount(v->declared.type);
    if (components == 0 || matrix != (components == 16) || count < components) return;
    // Equal bytes leave changedAt alone, so nothing is sent again. On a difference the counter
    // rises, say from 7 to 8, and each build whose sentAt is below 8 receives the value when it
    // next draws.
    if (std::memcmp(v->data, data, sizeof(float) * components) == 0) return;
    std::memcpy(v->data, data, sizeof(float) * components);
    v->changedAt = ++changes;
}

void simShaderEffect::setMatrix(const char* n, const simMatrix& m) { _set(n, m.data(), 16, true); }

void simShaderEffect::setVector(const char* n, const simVector4& v) {
    const float f[4] = {v.x, v.y, v.z, v.w};
    _set(n, f, 4, false);
}

void simShaderEffect::setFloat(const char* n, float f) { _set(n, &f, 1, false); }

bool simShaderEffect::setTexture(const char* n, const simTextureBinding* texture) {
    _takeObjectGlobals();
    value* v = _find(n);
    if (!v || v->declared.type < simShaderEffectFile::typeTexture2D) return false;
    v->texture = texture;
    return true;
}

// The const_cast lets a read see pending globals too. The smaller of count and the parameter's
// components is copied and the rest of out stays untouched: asking for 4 of a float3 writes 3. A
// texture has no components, so it gives false.
bool simShaderEffect::getParameter(const std::string& n, float* out, int count) const {
    const_cast<simShaderEffect*>(this)->_takeObjectGlobals();
    auto it = index.find(n);
    if (it == index.end()) return false;
    const value& v = values[it->second];
    int components = simShaderEffectFile::componentCount(v.declared.type);
    for (int i = 0; i < count && i < components; ++i) out[i] = v.data[i];
    return components > 0;
}

const simTextureBinding* simShaderEffect::getTexture(const std::string& n) const {
    auto it = index.find(n);
    return it == index.end() ? nullptr : values[it->second].texture;
}

gfxShaderProgram* simShaderEffect::getPassProgram(int pass) const {
    if (technique < 0 || pass < 0 || pass >= static_cast<int>(techniquePrograms[technique].size())) return nullptr;
    return techniquePrograms[technique][pass].builds[0].device;
}

// A zero entry in the renderer's state is skipped, so the effect keeps the texture or material
// values of an earlier call instead of clearing them. passCount is set here and is 0 before the
// first call.
void simShaderEffect::applyRendererState() {
    if (!compiled || !g_graphics || !g_graphics->renderer || !g_graphics->renderer->state) return;
    const simRendererState* s = g_graphics->renderer->state;
    static const char* const textureNames[6] = {"tex0", "tex1", "tex2", "tex3", "tex4", "tex5"};
    for (int i = 0; i < 6; ++i)
        if (uintptr_t t = s->getState(simRenderState_texture0 + i))
            setTexture(textureNames[i], reinterpret_cast<const simTextureBinding*>(t));
    if (uintptr_t t = s->getState(simRenderState_environmentMap))
        setTexture("envMapTex", reinterpret_cast<const simTextureBinding*>(t));
    if (uintptr_t t = s->getState(simRenderState_shadowMap))
        setTexture("shadowMapTex", reinterpret_cast<const simTextureBinding*>(t));
    if (uintptr_t m = s->getState(simRenderState_material)) {
        const auto* material = dynamic_cast<const simMaterial*>(reinterpret_cast<const simMaterialBinding*>(m));
        if (material) {
            setVector("g_currentMaterial_diffuse", material->diffuseFloats);
            setVector("g_currentMaterial_ambient", material->ambientFloats);
            setVector("g_currentMaterial_emissive", material->emissiveFloats);
            setVector("g_currentMaterial_specular", material->specularFloats);
            // The shader receives the opposite of the material's value: a transparency of 0.25
            // arrives as 0.75.
            setFloat("g_currentMaterial_transparency", 1.0f - material->transparency);
            setFloat("g_currentMaterial_incandescance", material->incandescence);
            setFloat("g_currentMaterial_specularRolloff", material->specularRolloff);
            setFloat("g_currentMaterial_eccentricity", material->eccentricity);
            setFloat("g_currentMaterial_reflectivity", material->reflectivity);
            setFloat("g_currentMaterial_glow", material->glow);
        }
    }
    passCount = technique >= 0 ? static_cast<int>(techniquePrograms[technique].size()) : 0;
}

// getPassProgram serves as the range check for technique and pass. The globals are taken before
// _conditions runs because the shadow map size is one of them.
void simShaderEffect::beginPass(int pass) {
    gfxShaderProgram* p = getPassProgram(pass);
    gfxDevice* d = currentDevice();
    if (!p || !d) return;
    _takeObjectGlobals();
    program& entry = techniquePrograms[technique][pass];
    build* b = &entry.builds[0];
    if (unsigned set = entry.tested ? entry.tested & _conditions() : 0u)
        if (build* variant = _buildFor(pass, set)) b = variant;
    p = b->device;
    // Only the values changed since this program last drew are handed to it.
    for (const value& v : values) {
        // Each build counts for itself, as uniform values belong to a program. With sentAt at 4, a
        // value changed at 4 is skipped and one changed at 6 is sent.
        if (v.changedAt <= b->sentAt) continue;
        int components = simShaderEffectFile::componentCount(v.declared.type);
        if (components == 16) {
            simMatrix m;
            std::memcpy(m.data(), v.data, sizeof(float) * 16);
            p->setMatrix(v.declared.name, m);
        }
        else if (components > 0) p->setVector(v.declared.name, v.data, components);
    }
    b->sentAt = changes;
    currentPass = pass;
    d->setShaderProgram(p);
}

// The program stays on the device, where the next beginPass replaces it or end takes it off.
void simShaderEffect::endPass() { currentPass = -1; }

void simShaderEffect::end() {
    if (!compiled) return;
    gfxDevice* d = currentDevice();
    if (d && d->getShaderProgram()) d->setShaderProgram(nullptr);
}

void simShaderEffect::onDeviceReset() {
    // The programs live in the device's managed pool and survive a reset; only the order of
    // the two hooks is kept.
    if (resetDone) return;
    resetDone = true;
}

void simShaderEffect::onDeviceRestore() {
    if (!resetDone) return;
    resetDone = false;
}
