#include "engine/scene/simSceneLoaders.h"

#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"

simResource* loadGeometryResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simGeometry(parent, path, options);
}

simResource* loadAnimationResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    return new simAnimation(parent, path, options);
}
