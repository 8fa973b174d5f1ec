/*
 * Connects file extensions to the scene's resource classes. registerSceneLoaders gives the
 * resource cache one lambda per extension, and each lambda calls the matching load function, which
 * constructs the resource from the parent, path and options unchanged. It also installs the hook
 * through which a geometry gets drawing materials for its records.
 */
#include "engine/scene/simSceneLoaders.h"

#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/scene/manipulatorManager.h"
#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"

// Like the other load functions, returns the new object, but the registered lambdas drop that
// pointer; nothing in this code keeps or deletes the resource.
simResource* loadGeometryResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simGeometry(parent, path, options);
}

simResource* loadAnimationResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simAnimation(parent, path, options);
}

simResource* loadShaderEffectResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simShaderEffect(parent, path, options);
}

simResource* loadParticleTypeResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simParticleType(parent, path, options);
}

simResource* loadTextureResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simTexture(parent, path, options);
}

bool makeGeometryMaterial(simGeometry& geometry, simMaterialRecord& record) {
    // The material is stored before it is checked, so an incomplete one stays in the record even
    // though the result is false.
    record.drawing = std::make_shared<simMaterial>(geometry, record);
    return record.drawing->isComplete();
}

void registerSceneLoaders() {
    // The image formats share one loader, which is given the path but not the extension it was
    // registered under.
    for (const char* extension : {"bmp", "dds", "png", "jpg", "tga"})
        simResources::registerLoader(extension, [](simResourceParent* parent, const std::string& path,
                                                   const std::string& options) { loadTextureResource(parent, path, options); });
    simResources::registerLoader("fx", [](simResourceParent* parent, const std::string& path,
                                          const std::string& options) { loadShaderEffectResource(parent, path, options); });
    // The hook belongs to the class, not to one geometry, and is set before the "geo" loader is
    // registered, so every geometry loaded through that loader finds it in place.
    simGeometry::onMaterialRead = makeGeometryMaterial;
    simResources::registerLoader("geo", [](simResourceParent* parent, const std::string& path,
                                           const std::string& options) { loadGeometryResource(parent, path, options); });
    simResources::registerLoader("prt", [](simResourceParent* parent, const std::string& path,
                                           const std::string& options) { loadParticleTypeResource(parent, path, options); });
    simResources::registerLoader("anm", [](simResourceParent* parent, const std::string& path,
                                           const std::string& options) { loadAnimationResource(parent, path, options); });
}
