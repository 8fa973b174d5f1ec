#pragma once
#include <string>
#include <vector>

#include "tools/geoWriter/geoModel.h"

// Simple procedural shapes as triangle lists with normals and texture coordinates, and the
// step that turns a triangle list into a node of a model.
namespace geoWriter {

// A box centred on the origin; each face maps the whole texture (0..1).
std::vector<vertex> boxTriangles(float sizeX, float sizeY, float sizeZ);
// A plane at y = 0 centred on the origin, facing +y; the texture spans it once.
std::vector<vertex> planeTriangles(float width, float depth);
// A closed cylinder about the y axis from y = 0 to y = height; the texture wraps round the side.
std::vector<vertex> cylinderTriangles(float radius, float height, int segments);

// A material of one colour on the white texture (so the lighting effects always find a texture
// on stage 0), its ambient colour 0.45 of the diffuse one.
material plainMaterial(const char* name, float r, float g, float b);

// Appends the triangles to the model's vertices and returns a new node holding them as one
// layer (material index) with one range; the caller puts it into the tree.
node makeMeshNode(model& m, const std::string& name, const std::vector<vertex>& triangles, uint32_t materialIndex);

// A model with one material (its texture, or "none") and one root node holding the triangles,
// with every box computed.
model makeSingleMeshModel(const std::string& nodeName, const std::vector<vertex>& triangles,
                          const std::string& texture);

// An animation of one node turning once about an axis ('x', 'y' or 'z') in keyCount keys
// (rotation matrices, row by row, in the renderer's left-handed convention).
animation makeSpin(const std::string& nodeName, int keyCount, char axis);

}  // namespace geoWriter
