// A variant file ("<model>_<variant>.vxv") with hostile contents: its applyVariant sets the
// model table's fields to values the input chooses, or the file is cut short anywhere (a Lua
// syntax error), and the variant's name may try to reach outside the model folders. Loading and
// stepping the model must go on without a crash or a leaked Lua error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/model/modelFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static modelFuzz::world* w = new modelFuzz::world();
    if (size < 2) return 0;
    static const char* const names[] = {"v", "../v", "", "Default", "v/../v", "v\\\\v", ".."};
    const std::string variant = names[data[0] % (sizeof names / sizeof names[0])];
    const size_t cut = data[1];  // 255: the whole file
    w->forgetModel();
    w->writeScript(modelFuzz::rigScript());
    std::string text = "function applyVariant()\n\n";
    for (size_t at = 2; at + 1 < size && at < 66; at += 2)
        text += std::string("  newObjectType.") + modelFuzz::typeField(data[at]) + " = " +
                modelFuzz::hostileValue(data[at + 1]) + "\n";
    text += "\n\nend";
    if (cut < 255 && cut < text.size()) text.resize(cut);
    w->writeFile("rig_v.vxv", text);
    zarnObject* m = w->model(variant);
    if (m) {
        if (!std::isfinite(m->scale) || m->scale <= 0) __builtin_trap();
        w->exercise(m);
    }
    w->forgetModel();
    return 0;
}
