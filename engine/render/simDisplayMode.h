#pragma once

// A display mode: its size in pixels and its refresh rate in hertz.
struct simDisplayMode {
    int width = 0, height = 0, refreshRate = 0;
};
