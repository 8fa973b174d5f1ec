#pragma once
#include <memory>
#include <string>
#include <vector>

class simMaterial;

// One material as a geometry file stores it: name, texture file names ("none" for an empty
// slot), four colours (red, green, blue, 0..1) and six scalars. The material that draws is
// built from this record by the materials code.
struct simMaterialRecord {
    std::string name;
    std::vector<std::string> textureNames;
    float diffuse[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    float ambient[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float incandescence = 0;
    float transparency = 0;
    float glow = 0;
    float specularRolloff = 0;
    float eccentricity = 0;
    float reflectivity = 0;
    // The material that draws, made from this record when the geometry reads it.
    std::shared_ptr<simMaterial> drawing;
};
