#pragma once
#include <string>

#include "tools/geoWriter/geoModel.h"

namespace geoWriter {

// Reads a Wavefront OBJ text (v, vt, vn, f; "o" and "g" start a new root node) into a model
// with one material (the texture, or "none"). OBJ files are right-handed: z is negated and
// the winding reversed so the shape looks the same in the renderer's left-handed space.
// Polygons are split into fans. False with a message for an index outside the lists.
bool readObj(const std::string& text, const std::string& texture, model& out, std::string& error);

}  // namespace geoWriter
