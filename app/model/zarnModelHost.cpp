/*
 * Gives models a working host before the application installs its own. current picks the installed
 * host or the plain one, whose slots hold bare pointers that it never deletes. Pausing is passed
 * on to the engine's application, and smoke removal to the shared smoke list.
 */
#include "app/model/zarnModelHost.h"

#include "app/model/vxModelSmokeList.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/utils.h"

namespace {
zarnModelHost plainHost;
zarnModelHost* installedHost = nullptr;
}  // namespace

zarnObject* zarnModelHost::getModel(int index) const {
    // The cast makes a negative index huge, so one comparison refuses both ends: -1 becomes
    // 4294967295.
    if (static_cast<unsigned>(index) >= 8u) return nullptr;
    return slots[index];
}

void zarnModelHost::setModel(int index, zarnObject* model) {
    if (static_cast<unsigned>(index) < 8u) slots[index] = model;
}

bool zarnModelHost::isStartPositionFree(const simDynamicMath::vec3& position, float radius) {
    for (zarnObject* m : slots) {
        // Empty slots and models without a main body block no spot.
        if (!m || !m->mainBody()) continue;
        simDynamicMath::vec3 d = m->mainBody()->getPosition() - position;
        // A model exactly at the radius leaves the spot free.
        if (d.length() < radius) return false;
    }
    return true;
}

zarnModelHost& zarnModelHost::current() { return installedHost ? *installedHost : plainHost; }

// Only the pointer is kept, so the host must outlive its use or be replaced first.
void zarnModelHost::install(zarnModelHost* host) { installedHost = host; }

void zarnModelHost::showErrorBox(const std::string& collection, const std::string& text) { reportSeriousError(text); }

bool zarnModelHost::isPausedOrHeld() const { return g_application && g_application->isPausedOrHeld(); }

bool zarnModelHost::isPaused() const { return g_application && g_application->isPaused(); }

void zarnModelHost::setPaused(bool paused) {
    if (!g_application) return;
    if (paused) g_application->pause();
    else g_application->unpause();
}

void zarnModelHost::destroyModel(zarnObject* model) {
    if (model) model->release(std::string(), false);
}

// Goes through the virtual getModel and destroyModel, so a derived host's overrides apply; an
// empty slot does nothing.
void zarnModelHost::destroyModelInSlot(int index) { destroyModel(getModel(index)); }

void zarnModelHost::removeParticlesOf(zarnObject* model) { vxModelSmokeList::current().removeParticlesOf(model); }
