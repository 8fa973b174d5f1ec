#pragma once
#include <string>

#include "tools/geoWriter/geoModel.h"

// Encodes models and animations into the bytes of ".geo" and ".anm" files (little-endian).
namespace geoWriter {

std::string encodeGeometry(const model& m);
std::string encodeAnimation(const animation& a);
// Sets every range's, layer's and node's box and the model's box from the vertices they
// cover (a node's box also covers its children's).
void computeBounds(model& m);
// Writes the bytes to a file; false when it cannot be written.
bool writeFile(const std::string& path, const std::string& bytes);

}  // namespace geoWriter
