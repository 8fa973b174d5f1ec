#pragma once

#include "tools/geoWriter/geoModel.h"

// The training undercarriage that a model can carry under its "undercarriageParent" body
// (centimetres, y up, drawn at the model's training-gear scale): two crossed rods hanging below
// the body and a float ball at each of the four ends, where the model's four float spheres
// (radius 7, at x = +-52, y = -10, z = +-42) touch the ground and the water.
namespace geoWriter {

model makeTrainingGear();

}  // namespace geoWriter
