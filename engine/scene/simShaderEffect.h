#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/simResource.h"
#include "engine/render/simDeviceDependantObject.h"
#include "engine/render/simRenderBindings.h"
#include "engine/scene/simShaderEffectFile.h"

class gfxShaderProgram;

// A shader effect loaded from an ".fx" file: picks the best technique the device can run
// (the options text is the technique's base name), keeps the effect's parameters by name,
// feeds the renderer's current textures and material into them, and runs the technique's
// passes as device programs. A file that cannot be read or compiled leaves an object whose
// operations do nothing.
class simShaderEffect : public simResource, public simDeviceDependantObject, public simShaderEffectBinding {
public:
    // Defined in the build of a pass drawn without a shadow map, and in the build of a pass drawn
    // with an opaque white texture at stage 0 (see program::builds).
    static constexpr const char* withoutShadowMapName = "EFFECT_WITHOUT_SHADOW_MAP";
    static constexpr const char* whiteTexture0Name = "EFFECT_WHITE_TEXTURE0";

    simShaderEffect(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simShaderEffect() override;
    std::string getTypeName() const override { return "simShaderEffect"; }
    void onDeviceReset() override;
    void onDeviceRestore() override;

    // Copies the renderer's current textures and material into the effect and begins the
    // technique (the pass count is kept).
    void applyRendererState();
    void beginPass(int pass);
    void endPass();
    void end();
    int getPassCount() const { return passCount; }

    // simShaderEffectBinding: a name the effect does not have, or a value of another type,
    // is ignored (false).
    bool hasCompiledEffect() const override { return compiled; }
    void setMatrix(const char* name, const simMatrix& value) override;
    void setVector(const char* name, const simVector4& value) override;
    void setFloat(const char* name, float value) override;
    bool setTexture(const char* name, const simTextureBinding* texture);
    // The parameter's current value (its components; 16 for a matrix); false when absent.
    bool getParameter(const std::string& name, float* out, int count) const;
    const simTextureBinding* getTexture(const std::string& name) const;
    // The selected technique's name, empty when none.
    const std::string& getTechniqueName() const { return techniqueName; }
    // The device program of a pass of the selected technique (null when absent).
    gfxShaderProgram* getPassProgram(int pass) const;

    // The technique chosen for a base name: for each vertex-shader version 3.0, 2.0, 1.1 and
    // within it each pixel-shader version 3.0, 2.0, 1.4, 1.3, 1.2, 1.1, 0.0 that the device
    // offers, the name "<base>_<vs major><vs minor>_<ps major><ps minor>"; the first that
    // exists. Empty when none does.
    static std::string selectTechnique(const std::string& base, int vertexMajor, int vertexMinor, int pixelMajor,
                                       int pixelMinor, const std::function<bool(const std::string&)>& exists);
    // Builds the effect from text in memory (the constructor calls it with the file's bytes).
    bool createFromText(const std::string& text);

private:
    struct value {
        simShaderEffectFile::parameter declared;
        float data[16] = {};
        const simTextureBinding* texture = nullptr;
        uint64_t changedAt = 1;
    };
    // A GL program of a pass and the change count of the values it last received.
    struct build {
        gfxShaderProgram* device = nullptr;
        uint64_t sentAt = 0;
    };
    // The conditions a pass's source may test, as bits of a set: the effect's g_shadow_mapSize is
    // 0 or less (withoutShadowMapName), the texture bound at stage 0 when the pass begins is
    // opaque white and read as such everywhere: no border address, or a white border
    // (whiteTexture0Name).
    enum : unsigned { withoutShadowMap = 1, whiteTexture0 = 2, switchSets = 4 };
    struct program {
        // builds[0] is the pass as written. While some of the conditions its source tests hold,
        // the pass draws with builds[set], built with the names of those conditions defined; each
        // is made when first needed. One that fails to build leaves the pass with builds[0].
        build builds[switchSets];
        unsigned tested = 0;  // the conditions the source tests
        unsigned failed = 0;  // bit `set`: builds[set] failed
    };
    value* _find(const char* name);
    void _set(const char* name, const float* data, int count, bool matrix);
    void _setValue(value* v, const float* data, int count, bool matrix);
    // Takes over the graphics object's object and light globals when they changed since the last time.
    void _takeObjectGlobals();
    void _releasePrograms();
    // Sets each texture's sampler to the stage the texture is bound to.
    void _bindSamplerStages(gfxShaderProgram* p);
    // The conditions that hold now (see program).
    unsigned _conditions() const;
    build* _buildFor(int pass, unsigned set);
    void _reportFailure(const std::string& errorName, const std::string& details);

    simShaderEffectFile file;
    std::vector<value> values;
    // Ordered with a transparent comparison: the per-draw lookups by a C string allocate nothing.
    std::map<std::string, size_t, std::less<>> index;
    std::vector<std::vector<program>> techniquePrograms;  // per technique, per pass
    int technique = -1;
    std::string techniqueName;
    int passCount = 0;
    int currentPass = -1;
    uint64_t changes = 1;
    // The object globals' values (world, view-projection, world-view-projection, camera position
    // and look vector; null when the effect lacks one) and the snapshot they were last taken from.
    value* objectGlobalValues[5] = {};
    uint64_t objectGlobalsTaken = 0;
    // The light globals' values in the order of lightGlobalNames (simShaderEffect.cpp).
    value* lightGlobalValues[10] = {};
    uint64_t lightGlobalsTaken = 0;
    bool compiled = false;
    bool registered = false;
    bool resetDone = false;
};
