#pragma once
#include <string>
#include <vector>

#include "tools/geoWriter/geoModel.h"

// The default aircraft and the pilot figure, built from boxes and cylinders (centimetres; x to
// the left wing, y up, z forward: the program's world is right-handed, so a model flying along
// +z, seen from behind, has +x on its left). Each part named left or right is drawn on that side. The aircraft's nodes: "fuselage" with its fixed parts as
// children (wings, struts, tail surfaces, undercarriage legs and the collision boxes tagged
// "__col"), and on their own: "aileronLeft", "aileronRight", "elevator", "rudder",
// "propeller", "wheelLeft", "wheelRight", "tailWheel", and the helper "__helper_canopy".
namespace geoWriter {

model makePittsSpecial();
// The other kinds of model: a thermal glider ("skylarkGlider": "fuselage" with wings, tail and
// collision boxes; "aileronLeft", "aileronRight", "elevator", "rudder", "spoilerLeft",
// "spoilerRight"), a helicopter ("kestrelHeli": "fuselage" with skids and "tailRotor";
// "mainRotorShaft" with "mainRotor" and "rotorDisc__col") and an electric boat ("otterBoat":
// "hull" with "cabin", "rudder" and "hullBox__col").
model makeGlider();
model makeHelicopter();
model makeBoat();
model makePilotFigure();

// A 24-bit BMP file's bytes of a width x height image given as rows of 0xRRGGBB, top row first.
std::string encodeBitmap(int width, int height, const std::vector<uint32_t>& pixels);

// The aircraft's paint (a sunburst of two colours over a light base) as a square texture.
std::vector<uint32_t> paintTexture(int size, uint32_t base, uint32_t stripe);

// A three-quarter view of a model's triangles, flat shaded, on a light background.
std::vector<uint32_t> previewImage(const model& m, int width, int height, uint32_t colour);

}  // namespace geoWriter
