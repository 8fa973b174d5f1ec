/*
 * Stores uniform values by name and marks those that change as dirty.
 */
#include "platform/gfx/gfxShaderProgram.h"

#include <algorithm>
#include <cstring>

void gfxShaderProgram::_set(const std::string& name, const float* data, int count, kind type) {
    count = std::max(1, std::min(count, 16));
    // A new name gets a zeroed entry whose count of 0 never equals the clamped 1 to 16, so even a
    // first value of zero is stored.
    value& v = values[name];
    if (v.count == count && v.type == type && std::memcmp(v.data, data, sizeof(float) * count) == 0) return;
    std::memcpy(v.data, data, sizeof(float) * count);
    v.count = count;
    v.type = type;
    v.dirty = true;
}
