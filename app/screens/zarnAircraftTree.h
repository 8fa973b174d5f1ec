#pragma once
#include <string>

#include "app/core/zarnModelSelection.h"

class simGuiTreeViewBoxItem;
class simTexture;

// The aircraft tree ("treeAircraft" of the selection screen): the Favourites branch from the
// options, then one item per category folder below "objects/aircraft" with its models (folders
// holding "<name>.vxm", "<name>.geo" and "<name>.bmp"), their system and user variants and its
// sub-categories. Items carry their role in their data slots:
//   slot 0 kind: 1 a folder holding models or a sub-category, 2 a model, 3 a user variant;
//   slot 2 text: the model name of a favourite ("FOLDER" for a favourite folder);
//   slot 3 text: a favourite's variant, or "system_variant" on a system variant;
//   slot 4 text: a favourite's scheme; slot 5 text "FAVOURITE" on stored favourites;
//   slot 6 kind: the favourite's id;
//   slot 7 text: the folder below the resources of a category or model item (its real path:
//   the shown text has "_" made spaces and a capital letter).
namespace zarnAircraftTree {

constexpr int folderSlot = 7;

// Rebuilds "treeAircraft" (when live) and selects the set-up pilot's current model.
void fillAircraftTree();
// Fills a category item from a folder below the resources ("objects/aircraft/<category>...").
void fillAircraftCategory(simGuiTreeViewBoxItem* category, const std::string& folder);
// Whether the folder (below the resources) holds "<name>.vxm", ".geo" and ".bmp" anywhere below
// it, <name> being the folder's own name.
bool isModelFolder(const std::string& folder);
// Whether "<name>.vxm" lies anywhere below "objects/aircraft".
bool isModelInstalled(const std::string& name);
// Whether the folder (below the resources) has a sub-folder not starting with ".".
bool folderHasSubfolders(const std::string& folder);
// A folder name as the tree shows it: "_" made spaces, first letter upper case.
std::string categoryText(const std::string& folder);
// The text the tree gives a selection: model, " - " variant, " - " scheme (each unless "Default").
std::string treeText(const zarnModelSelection& selection);
// The cached preview texture of a model ("<model>_preview.bmp"), or null.
simTexture* cachedPreview(const std::string& model);

}  // namespace zarnAircraftTree
