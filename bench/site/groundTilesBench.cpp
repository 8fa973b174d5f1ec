// Finding the ground tiles a frame draws, at the size of the default site's ground (a 32 x 32
// grid of tiles over 600 m, each holding its triangles' bounds): the site's search, block of
// tiles by block, against a plain baseline measured in the same run that tests every tile's box
// against the view. The views are a pilot's on the field, turning round. Prints the best of
// several rounds (the machine is shared), the ratio, and how many tiles both found.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/site/vxCollisionSet.h"
#include "platform/gfx/math/simMatrix.h"

namespace {

const int side = 32;
const float extent = 60000;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The plain test: the box's eight corners in clip space, outside when all lie beyond one side
// of the view widened by 5 % (or behind the eye).
bool plainInView(const simMatrix& m, const float low[3], const float high[3]) {
    float clip[8][4];
    for (int c = 0; c < 8; ++c) {
        const float p[3] = {(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]};
        for (int j = 0; j < 4; ++j) clip[c][j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    }
    const float wide = 1.05f;
    for (int s = 0; s < 5; ++s) {
        bool outside = true;
        for (const auto& c : clip) {
            const float d = s == 0 ? c[3] : s == 1 ? wide * c[3] - c[0] : s == 2 ? wide * c[3] + c[0]
                                        : s == 3 ? wide * c[3] - c[1] : wide * c[3] + c[1];
            outside = outside && d < 0;
        }
        if (outside) return false;
    }
    return true;
}

}  // namespace

int main() {
    vxCollisionSet set(nullptr);
    const float cell = extent / side;
    for (int i = 0; i < side * side; ++i) {
        vxCollisionSet::groundTile tile;
        tile.cell = i;
        tile.firstIndex = i * 216, tile.indexCount = 216;
        const float x = -extent / 2 + cell * float(i % side), z = -extent / 2 + cell * float(i / side);
        tile.low[0] = x, tile.low[1] = -150, tile.low[2] = z;
        tile.high[0] = x + cell, tile.high[1] = 250, tile.high[2] = z + cell;
        set.groundTiles.push_back(tile);
    }
    set.tileBlocks = vxCollisionSet::blocksOf(set.groundTiles);
    const simMatrix projection = simMatrixPerspectiveFovLH(0.9f, 4.0f / 3.0f, 10.0f, 1000000.0f);
    std::vector<simMatrix> views;
    for (int turn = 0; turn < 36; ++turn) {
        const float yaw = float(turn) * 0.1745f;
        const simVector3 eye(-2000, 170, -5000);
        views.push_back(simMatrixLookAtLH(eye, eye + simVector3(std::cos(yaw), -0.05f, std::sin(yaw)), simVector3(0, 1, 0)) *
                        projection);
    }
    const int rounds = 15;
    std::vector<size_t> found;
    size_t oursTiles = 0, plainTiles = 0;
    double ours = 1e30, plain = 1e30;
    for (int r = 0; r < rounds; ++r) {
        double start = secondsNow();
        oursTiles = 0;
        for (const simMatrix& m : views) {
            set.findVisibleTiles(m, found);
            oursTiles += found.size();
        }
        ours = std::min(ours, (secondsNow() - start) / views.size() * 1e6);
        start = secondsNow();
        plainTiles = 0;
        for (const simMatrix& m : views) {
            found.clear();
            for (size_t i = 0; i < set.groundTiles.size(); ++i)
                if (plainInView(m, set.groundTiles[i].low, set.groundTiles[i].high)) found.push_back(i);
            plainTiles += found.size();
        }
        plain = std::min(plain, (secondsNow() - start) / views.size() * 1e6);
    }
    std::printf("ground tiles in view (%d x %d tiles, %zu blocks, %zu views): best of %d rounds\n", side, side,
                set.tileBlocks.size(), views.size(), rounds);
    std::printf("%-34s %12s %12s %8s\n", "", "ours us", "plain us", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "tiles of one view", ours, plain, ours / plain);
    std::printf("tiles found: %zu by ours, %zu by the plain test\n", oursTiles, plainTiles);
    return oursTiles == plainTiles ? 0 : 1;
}
