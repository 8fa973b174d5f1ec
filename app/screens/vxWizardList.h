#pragma once
#include <string>
#include <vector>

class vxWizard;

// Every live wizard in creation order, found by name. Wizards add and remove themselves; the
// list owns none of them.
class vxWizardList {
public:
    vxWizardList();
    ~vxWizardList();
    vxWizardList(const vxWizardList&) = delete;
    vxWizardList& operator=(const vxWizardList&) = delete;

    // The first wizard whose name equals this one exactly (case-sensitive), queued or not.
    vxWizard* find(const std::string& name) const;
    // The first wizard of that name that is not queued for deletion: the one that is open.
    vxWizard* findOpen(const std::string& name) const;
    void add(vxWizard* wizard);
    void remove(vxWizard* wizard);
    const std::vector<vxWizard*>& all() const { return wizards; }

private:
    std::vector<vxWizard*> wizards;
};

extern vxWizardList* g_wizardList;
