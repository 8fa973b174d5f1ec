#pragma once
// Vectors, matrices, quaternions and planes in one include.
#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simQuaternion.h"
#include "platform/gfx/math/simVector.h"
