#pragma once
#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/math/simMatrix.h"

class gfxTexture;

// What the renderer's state cache and shader globals need of the objects callers hand them.
// The texture, material, camera, light and effect classes implement these, so the renderer
// binds them without knowing more of them.

class simTextureBinding {
public:
    virtual ~simTextureBinding() = default;
    // The loaded 2-D and cube textures (null when the texture holds none of that kind).
    virtual gfxTexture* getDeviceTexture() const = 0;
    virtual gfxTexture* getDeviceCubeTexture() const = 0;
};

class simMaterialBinding {
public:
    virtual ~simMaterialBinding() = default;
    virtual const gfxMaterial& getDeviceMaterial() const = 0;
    // The material's transparency (0 opaque); a texture switches blending on above 0.
    virtual float getTransparency() const { return 0.0f; }
};

class simCameraBinding {
public:
    virtual ~simCameraBinding() = default;
    virtual simMatrix getViewMatrix() const = 0;
    virtual simMatrix getOrientationMatrix() const = 0;  // rotation only
    virtual simMatrix getTranslationMatrix() const = 0;  // translation by minus the position
    virtual simVector3 getPosition() const = 0;
    virtual simVector3 getLookVector() const = 0;
    virtual simVector3 getUpVector() const = 0;
    // The camera's viewport rectangle in pixels.
    virtual void getViewportRect(int& x, int& y, int& width, int& height) const = 0;
};

class simShaderEffectBinding {
public:
    virtual ~simShaderEffectBinding() = default;
    virtual bool hasCompiledEffect() const = 0;
    virtual void setMatrix(const char* name, const simMatrix& value) = 0;
    virtual void setVector(const char* name, const simVector4& value) = 0;
    virtual void setFloat(const char* name, float value) = 0;
};

// The scene's first light as the shader globals read it.
class simLightBinding {
public:
    virtual ~simLightBinding() = default;
    virtual simVector3 getPosition() const = 0;
    virtual simVector3 getDirection() const = 0;
    virtual gfxColourValue getDiffuse() const = 0;   // components / 255
    virtual gfxColourValue getAmbient() const = 0;
    virtual gfxColourValue getSpecular() const = 0;
    virtual simMatrix getViewMatrix() const = 0;
    virtual simMatrix getViewProjectionMatrix() const = 0;
};
