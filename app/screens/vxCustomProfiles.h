#pragma once
#include <string>
#include <vector>

class vxControlProfile;

// The pilot's own profiles, in the folder "Custom". Two names can share one file ("a b" and
// "a_b" both become "a_b.vxc"), so a name counts as taken when a custom profile has that name
// or that file name, or when that file exists in the folder.
namespace vxCustomProfiles {

// The names of the custom profiles in folder order; empty when the folder does not exist.
std::vector<std::string> names();
// Whether the name (or its file) belongs to a custom profile other than `except`.
bool isTaken(const std::string& name, const vxControlProfile* except = nullptr);
// The name itself when it is free and not among alsoTaken, else the first free copy name formed
// from it (utils::makeCopyName: " Copy", " Copy 2", ...); empty when every such name is taken.
std::string freeName(const std::string& name, const vxControlProfile* except = nullptr,
                     const std::vector<std::string>& alsoTaken = {});

// Tells the pilot in a box that the profile could not be saved.
void showSaveFailed(const std::string& profileName);

}  // namespace vxCustomProfiles
