/*
 * Turns a failed simMatrixInverse into a matrix that callers can use unchecked.
 */
#include "engine/scene/simSceneMath.h"

namespace sceneMath {

simMatrix inverseOrIdentity(const simMatrix& m) {
    simMatrix out;
    if (!simMatrixInverse(out, m)) return simMatrix();
    return out;
}

}  // namespace sceneMath
