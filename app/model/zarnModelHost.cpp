#include "app/model/zarnModelHost.h"

#include "app/model/zarnObject.h"
#include "engine/core/utils.h"

namespace {
zarnModelHost plainHost;
zarnModelHost* installedHost = nullptr;
}  // namespace

zarnObject* zarnModelHost::getModel(int index) const {
    if (static_cast<unsigned>(index) >= 8u) return nullptr;
    return slots[index];
}

void zarnModelHost::setModel(int index, zarnObject* model) {
    if (static_cast<unsigned>(index) < 8u) slots[index] = model;
}

bool zarnModelHost::isStartPositionFree(const simDynamicMath::vec3& position, float radius) {
    for (zarnObject* m : slots) {
        if (!m || !m->mainBody()) continue;
        simDynamicMath::vec3 d = m->mainBody()->getPosition() - position;
        if (d.length() < radius) return false;
    }
    return true;
}

zarnModelHost& zarnModelHost::current() { return installedHost ? *installedHost : plainHost; }

void zarnModelHost::install(zarnModelHost* host) { installedHost = host; }

void zarnModelHost::showErrorBox(const std::string& collection, const std::string& text) { reportSeriousError(text); }
