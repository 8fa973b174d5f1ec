#pragma once

#include "tools/geoWriter/geoModel.h"

// The pole and the foot of the site's flags and windsock (centimetres, y up). The pole is one
// unit high, standing on the origin, so the site scales it by the pole's height; the foot is a
// concrete block sunk a little into the ground with a steel collar that holds the pole.
namespace geoWriter {

model makeFlagPole();
model makeFlagBase();

}  // namespace geoWriter
