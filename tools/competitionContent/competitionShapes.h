#pragma once

#include "tools/geoWriter/geoModel.h"

// The competition's objects as geometry (centimetres, y up):
// - a balloon, about 60 wide and 75 high around its centre, with a knot and a short string
//   below it; difficulty 0, 1 and 2 are red, yellow and blue (faster balloons are smaller);
// - the bomb, drawn ten times larger than written: a body along +z (the nose at +z, the way it
//   flies) with four tail fins, 3 long.
namespace competitionShapes {

geoWriter::model makeBalloon(int difficulty);
geoWriter::model makeBomb();

}  // namespace competitionShapes
