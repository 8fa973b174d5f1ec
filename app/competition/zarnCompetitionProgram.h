#pragma once
#include <string>

#include "app/site/vxFlyingSiteSpot.h"

// What the competition and the training mode do to the running program: options, the site's
// "spot", messages, models, GUI collections and scripts.
namespace zarnCompetitionProgram {
// The class a model flies as: its script's sub-class (0 helicopter, 1 fixed-wing, 2 glider),
// which is its category unless the script says otherwise.
int modelClass(int category, int subClass);
// An option of the competitions and training (0 for another key); a value outside what the
// dialogs store is logged once.
int option(const std::string& key);
// Whether a value is one the dialogs store for that key (0 up to 1-4 by key; any other key: yes).
bool inRange(const std::string& key, int value);
void setOption(const std::string& key, int value);
vxFlyingSiteSpot siteSpot();
// The loaded flying site's indoor flag (false without a site).
bool isIndoorSite();
void postMessage(const std::string& text);
void destroyAllModels();
bool hasElement(const std::string& name);
void setLabel(const std::string& name, const std::string& text);
void destroyCollection(const std::string& name);
void runScript(const std::string& folder, const std::string& file);
}  // namespace zarnCompetitionProgram
