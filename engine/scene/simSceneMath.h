#pragma once
#include "platform/gfx/math/simMath.h"

// Matrix helpers of the scene.
namespace sceneMath {

// The inverse, or the identity when the matrix is singular.
simMatrix inverseOrIdentity(const simMatrix& m);

}  // namespace sceneMath
