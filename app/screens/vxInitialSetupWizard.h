#pragma once
#include <string>

class zarnOptions;

// The initial set-up's tables: graphics levels from the slider and into the options, unit
// schemes into the options.
namespace vxInitialSetup {

// The level a slider position chooses (0 "Low", 33.x "Medium", 66.x "High", 100 "Highest"),
// the current one for any other position.
std::string levelOfSlider(float value, const std::string& current);
// The level's row written into the options; false (nothing written) for another text.
bool applyLevelToOptions(const std::string& level, zarnOptions& options);
// The scheme's units written into the options; false (nothing written) for another text.
bool applyUnitsToOptions(const std::string& scheme, zarnOptions& options);

}  // namespace vxInitialSetup
