#include "engine/core/simOptions.h"

simOptions* g_options = nullptr;

simOptions::simOptions() { g_options = this; }
simOptions::~simOptions() {
    if (g_options == this) g_options = nullptr;
}
bool simOptions::load(const std::string&) { return true; }
bool simOptions::save() { return true; }
