// A model script whose table ("objectType.<name>") holds hostile values: the input chooses the
// fields the program reads and the values they get (non-finite and huge numbers, texts that name
// paths, tables of the wrong shape, functions that raise). Loading the model, stepping it and
// making its smoke must refuse what does not fit without a crash or a leaked Lua error, and
// leave a loaded model with a usable scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/model/modelFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static modelFuzz::world* w = new modelFuzz::world();
    w->forgetModel();
    std::string script = modelFuzz::rigScript();
    for (size_t at = 0; at + 1 < size && at < 64; at += 2)
        script += std::string("objectType.rig.") + modelFuzz::typeField(data[at]) + " = " +
                  modelFuzz::hostileValue(data[at + 1]) + "\n";
    w->writeScript(script);
    zarnObject* m = w->model();
    if (m) {
        if (!std::isfinite(m->scale) || m->scale <= 0) __builtin_trap();
        w->exercise(m);
    }
    w->forgetModel();
    return 0;
}
