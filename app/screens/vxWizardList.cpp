/*
 * Keeps plain pointers to the wizards from construction to destruction and publishes itself
 * through g_wizardList, which vxWizard tests for null.
 */
#include "app/screens/vxWizardList.h"

#include <algorithm>

#include "app/screens/vxWizard.h"

vxWizardList* g_wizardList = nullptr;

vxWizardList::vxWizardList() { g_wizardList = this; }

vxWizardList::~vxWizardList() {
    // A list made later may have taken over the global; then it is left alone.
    if (g_wizardList == this) g_wizardList = nullptr;
}

vxWizard* vxWizardList::find(const std::string& name) const {
    for (vxWizard* w : wizards)
        if (w->getName() == name) return w;
    return nullptr;
}

vxWizard* vxWizardList::findOpen(const std::string& name) const {
    for (vxWizard* w : wizards)
        if (!w->isQueued() && w->getName() == name) return w;
    return nullptr;
}

void vxWizardList::add(vxWizard* wizard) { wizards.push_back(wizard); }

void vxWizardList::remove(vxWizard* wizard) {
    wizards.erase(std::remove(wizards.begin(), wizards.end(), wizard), wizards.end());
}
