#pragma once
#include <string>

class simResource;
class simResourceParent;
class simGeometry;
struct simMaterialRecord;

// The resource loader's entries for the scene's file types: extension "geo" makes a
// simGeometry, extension "anm" a simAnimation (options = the geometry's resource name), the
// image extensions "bmp", "dds", "png", "jpg" and "tga" a simTexture.
simResource* loadGeometryResource(simResourceParent* parent, const std::string& path, const std::string& options);
simResource* loadAnimationResource(simResourceParent* parent, const std::string& path, const std::string& options);
simResource* loadTextureResource(simResourceParent* parent, const std::string& path, const std::string& options);
// Extension "prt" makes a simParticleType.
simResource* loadParticleTypeResource(simResourceParent* parent, const std::string& path, const std::string& options);
// Extension "fx" makes a simShaderEffect (options = the technique's base name).
simResource* loadShaderEffectResource(simResourceParent* parent, const std::string& path, const std::string& options);
// The geometry's material hook: makes the drawing material of a record and loads its textures.
bool makeGeometryMaterial(simGeometry& geometry, simMaterialRecord& record);
// Registers them all with the resource cache, and the material hook with the geometry.
void registerSceneLoaders();
