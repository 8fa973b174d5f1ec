#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/render/simRenderBindings.h"
#include "platform/gfx/math/simVector.h"

class simGeometry;
class simShaderEffect;
struct simMaterialRecord;

// The surface of a geometry layer or a particle: four colours (0..255 per channel, with their
// 0..1 forms), six scalar properties, a texture list and an optional effect. Applying it makes
// it the renderer's current material (the device material record) and binds its first texture,
// the reflectivity's texture factor, blending and the effect through the state cache.
class simMaterial : public simMaterialBinding {
public:
    simMaterial();
    // The material of a geometry file's record: its textures are loaded from the folder
    // "textures" (then from anywhere) with the geometry's options. A texture that cannot be
    // located sets the application's status to failure and ends the reading (isComplete false).
    simMaterial(simGeometry& geometry, const simMaterialRecord& record);
    // A material that is current in the renderer's state cache is forgotten there.
    ~simMaterial() override;

    void updateColourFloats();
    void apply();
    // Index 0 on an empty list appends; an index inside the list replaces; others do nothing.
    void setTexture(const simTextureBinding* texture, int index);
    const simTextureBinding* getTexture(int index) const;
    const gfxMaterial& getDeviceMaterial() const override { return deviceMaterial; }
    float getTransparency() const override { return transparency; }
    bool isComplete() const { return complete; }

    // Makes a texture of the list current on a stage: a simTexture applies itself; another
    // binding is set as a texture without alpha would be.
    static std::function<void(const simTextureBinding* texture, int stage)> applyTexture;
    // Finds a cached texture by file name (null when none).
    static std::function<const simTextureBinding*(const std::string& name)> findTexture;

    std::string name = "newMaterial";
    simColour diffuse, specular, emissive, ambient;
    simVector4 diffuseFloats, specularFloats, emissiveFloats, ambientFloats;
    float transparency = 0, incandescence = 0, glow = 0, reflectivity = 0, specularRolloff = 0, eccentricity = 0;
    gfxMaterial deviceMaterial;
    std::vector<const simTextureBinding*> textures;  // not owned; entries may be null
    simShaderEffect* effect = nullptr;               // not owned

private:
    void _defaultColours();
    bool complete = true;
};
