#pragma once
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/model/zarnObject.h"
#include "tests/app/core/frameCapture.h"

// The pilot's model in a drawn frame of the whole program.
namespace modelFlight {

// The picture's size: the painted biplane's on its start.
constexpr int modelPictureWidth = 96, modelPictureHeight = 48;

// Where the model stands in the drawn frame: the pixels that change when the same frame is drawn
// again without the model (its shadow with it), those within a picture's size of their median
// (a stray pixel of the ground's drawing elsewhere is not the model), and the rectangle around them.
struct modelPixels {
    std::vector<std::pair<int, int>> at;  // x, y
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool found() const { return !at.empty(); }
};

inline modelPixels modelPixelsOf(const frameCapture::picture& drawn, zarnApplication& app) {
    modelPixels out;
    zarnObject* model = app.getModel(0);
    if (!model) return out;
    model->visible = false;
    app.redraw();
    const frameCapture::picture without = frameCapture::lastFrame();
    model->visible = true;
    app.redraw();
    if (without.width != drawn.width || without.height != drawn.height) return out;
    std::vector<std::pair<int, int>> changed;
    std::vector<int> xs, ys;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(drawn.at(x, y)[k]) - int(without.at(x, y)[k])));
            if (d <= 24) continue;
            changed.push_back({x, y});
            xs.push_back(x);
            ys.push_back(y);
        }
    if (changed.empty()) return out;
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    const int mx = xs[xs.size() / 2], my = ys[ys.size() / 2];
    out.x0 = out.y0 = 1 << 30;
    out.x1 = out.y1 = -1;
    for (const auto& [x, y] : changed) {
        if (std::abs(x - mx) >= modelPictureWidth || std::abs(y - my) >= modelPictureHeight) continue;
        out.at.push_back({x, y});
        out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x + 1), out.y1 = std::max(out.y1, y + 1);
    }
    return out;
}

}  // namespace modelFlight
