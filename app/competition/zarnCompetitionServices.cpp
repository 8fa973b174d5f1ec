#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplicationServices.h"
#include "app/competition/zarnTrainingFunctions.h"

namespace {

void createCompetition() {
    if (!zarnTrainingMode::current()) new zarnTrainingMode();
    if (!zarnCompetition::current()) new zarnCompetition(true);
}

void destroyCompetition() {
    delete zarnCompetition::current();
    delete zarnTrainingMode::current();
}

}  // namespace

void installCompetitionServices() {
    zarnApplicationServices& s = g_zarnServices;
    s.scriptRegistrars.push_back(&registerTrainingFunctions);
    // The competition joins the other in-flight systems: created after them, destroyed first.
    std::function<void()> createBefore = s.createInflightSystems, destroyAfter = s.destroyInflightSystems;
    s.createInflightSystems = [createBefore] {
        if (createBefore) createBefore();
        createCompetition();
    };
    s.destroyInflightSystems = [destroyAfter] {
        destroyCompetition();
        if (destroyAfter) destroyAfter();
    };
    s.updateCompetition = [] {
        if (zarnCompetition* c = zarnCompetition::current()) c->update();
    };
    s.competitionMode = [] { return zarnCompetition::current() ? zarnCompetition::current()->getMode() : 0; };
    s.setCompetitionMode = [](int mode) {
        if (zarnCompetition* c = zarnCompetition::current()) c->setMode(mode);
    };
    s.isEligibleForCompetition = [](int category, int subClass) {
        zarnCompetition* c = zarnCompetition::current();
        return !c || c->isModelEligible(category, subClass);
    };
    s.addCompetitionScore = [](int slot, int points) {
        if (zarnCompetition* c = zarnCompetition::current()) c->addScore(slot, points);
    };
    s.dropBomb = [](int slot, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
        if (zarnCompetition* c = zarnCompetition::current()) c->dropBomb(slot, position, velocity);
    };
    // The training mode's start comes first, then the competition's.
    s.modeStartPosition = [](int kind, int pilot, vxFlyingSiteSpot& spot) {
        zarnTrainingMode* t = zarnTrainingMode::current();
        if (t && t->getStartPosition(spot, kind, pilot)) return true;
        zarnCompetition* c = zarnCompetition::current();
        return c && c->getStartPosition(spot, kind, pilot);
    };
    s.trainingMode = [] { return zarnTrainingMode::current() ? zarnTrainingMode::current()->getMode() : 0; };
    s.setTrainingMode = [](int mode) {
        if (zarnTrainingMode* t = zarnTrainingMode::current()) t->setMode(mode);
    };
    s.isEligibleForTraining = [](int category, int subClass) {
        zarnTrainingMode* t = zarnTrainingMode::current();
        return !t || t->isModelEligible(category, subClass);
    };
    s.layoutMode = [] { return zarnCompetition::current() ? zarnCompetition::current()->layoutMode() : 0; };
    s.setLayoutMode = [](int mode) {
        if (zarnCompetition* c = zarnCompetition::current()) c->setLayoutMode(mode);
    };
}
