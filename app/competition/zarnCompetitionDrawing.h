#pragma once
#include <string>

#include "engine/physics/simDynamicMath.h"
#include "platform/gfx/math/simMatrix.h"

class simGeometry;
class simRenderer;
class simTextureBinding;

// What the competition, the training mode and the layout mode draw with: their resources (the
// balloons, the bomb, the ground markings' pictures and the balloon's pop), the ground markings'
// renderer states and the small sums of their drawing.
namespace zarnCompetitionDrawing {

// Loads the competition's geometry, textures and sound into the resource cache once.
void loadResources();
simGeometry* geometry(const std::string& name);
const simTextureBinding* texture(const std::string& name);
// The balloon geometry of a difficulty ("balloon_01.geo" .. "balloon_03.geo").
const char* balloonGeometryName(int difficulty);

// The states of markings on the ground: world identity, culling off, alpha blending on, lighting
// and the second texture stage off, texture addressing clamped. Null without a renderer.
simRenderer* beginGroundMarkings();
// "autorotation_ring.bmp" on a flat white square of that half-size around (x, y, z), drawn over
// everything (depth test always); the depth test returns to less-or-equal.
void drawRing(simRenderer* r, float x, float y, float z, float halfSize);

// The bomb's world matrix: ten times its geometry, the geometry's +z along the velocity and its
// +y as near to world up as it can be, at its position.
simMatrix bombWorld(const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity);
// The number the countdown shows: 3, then 2, then 1.
int countdownNumber(float countdownClock);
// Where the "Target" indicator goes for a bomb target projected behind the camera (x, y of the
// projection): mirrored and snapped to the nearer side edge, kept 3 pixels inside the screen.
void targetIndicator(float projectedX, float projectedY, float w, float h, float textWidth, float textHeight,
                     float& x, float& y);

}  // namespace zarnCompetitionDrawing
