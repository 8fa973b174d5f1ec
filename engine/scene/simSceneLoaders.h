#pragma once
#include <string>

class simResource;
class simResourceParent;

// The resource loader's entries for the scene's file types: extension "geo" makes a
// simGeometry, extension "anm" a simAnimation (options = the geometry's resource name), the
// image extensions "bmp", "dds", "png", "jpg" and "tga" a simTexture.
simResource* loadGeometryResource(simResourceParent* parent, const std::string& path, const std::string& options);
simResource* loadAnimationResource(simResourceParent* parent, const std::string& path, const std::string& options);
simResource* loadTextureResource(simResourceParent* parent, const std::string& path, const std::string& options);
// Registers them all with the resource cache.
void registerSceneLoaders();
// Everything the scene installs at start-up: the loaders and the graphics object's scene hooks.
void simInstallScene();
