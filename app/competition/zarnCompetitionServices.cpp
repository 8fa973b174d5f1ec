/*
 * Wires the competition, training and layout modes into the application through function slots in
 * g_zarnServices and in the graphics object's extras. installCompetitionServices fills the service
 * slots and hands over createCompetition and destroyCompetition as a pair. The mode slots look up
 * current() at call time, so they can be installed before the modes exist; until then they do
 * nothing or give a neutral answer. createCompetition builds the mode objects and then hooks their
 * drawing, and destroyCompetition unhooks the drawing before it deletes them.
 */
#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplicationServices.h"
#include "app/competition/vxStreamer.h"
#include "app/competition/vxStreamerProgram.h"
#include "app/competition/zarnCompetitionDrawing.h"
#include "app/competition/zarnLayoutMode.h"
#include "app/competition/zarnTrainingFunctions.h"
#include "app/core/zarnGraphics.h"

namespace {

// The competition's place in the view's placement.
zarnViewLayout::membership competitionInLayout;

// The results of new are not kept here: the training and layout constructors store the object in
// the pointer that current() returns. The checks keep a second call from replacing a live object.
void createCompetition() {
    if (!zarnTrainingMode::current()) new zarnTrainingMode();
    if (!zarnLayoutMode::current()) new zarnLayoutMode();
    if (!zarnCompetition::current()) new zarnCompetition(true);
    vxStreamerProgram::create();
    zarnCompetitionDrawing::loadResources();
    // Without graphics the modes still exist and can be updated; only the drawing hooks below are
    // left out.
    if (!g_zarnGraphics) return;
    zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
    x.competitionObjects = [] {
        zarnCompetitionDrawing::loadResources();
        if (zarnCompetition* c = zarnCompetition::current()) c->renderObjects();
    };
    x.competitionShadows = [] {
        if (zarnCompetition* c = zarnCompetition::current()) c->renderShadowCasters();
    };
    x.competitionCasters = [](std::vector<const simBoundingBox*>& boxes) {
        if (zarnCompetition* c = zarnCompetition::current()) c->updateForModel(boxes);
    };
    // The ground markings in the site's pass: the layout's, the training's, then the competition's.
    x.competitionMarkers = [] {
        zarnCompetitionDrawing::loadResources();
        if (zarnLayoutMode* l = zarnLayoutMode::current()) l->render();
        if (zarnTrainingMode* t = zarnTrainingMode::current()) t->renderMarkers();
        if (zarnCompetition* c = zarnCompetition::current()) c->renderMarkers();
    };
    x.competitionOverlay = [] {
        if (zarnCompetition* c = zarnCompetition::current()) c->drawScoreOverlay();
    };
    // The membership is remembered so that a repeated create does not join the view layout a
    // second time.
    if (!g_zarnGraphics->viewLayout.holds(competitionInLayout))
        competitionInLayout = g_zarnGraphics->viewLayout.join(
            [](zarnViewLayout::scene& scene) {
                if (zarnCompetition* c = zarnCompetition::current()) c->reportToLayout(scene);
            },
            &zarnCompetition::placeToolbars);
}

void destroyCompetition() {
    // The hooks go first, so that none of them is left set while the objects they draw are being
    // deleted.
    if (g_zarnGraphics) {
        zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
        x.competitionObjects = nullptr;
        x.competitionShadows = nullptr;
        x.competitionCasters = nullptr;
        x.competitionMarkers = nullptr;
        x.competitionOverlay = nullptr;
        g_zarnGraphics->viewLayout.leave(competitionInLayout);
    }
    // Reset even when the graphics object is already gone, so that a later create does not start
    // with a membership of the old one.
    competitionInLayout = zarnViewLayout::membership();
    vxStreamerProgram::destroy();
    // The deletions run in the reverse of the creation order, with the streamer program already
    // gone. Deleting a null pointer does nothing, so a mode that was never created needs no check.
    delete zarnCompetition::current();
    delete zarnLayoutMode::current();
    delete zarnTrainingMode::current();
}

}  // namespace

void installCompetitionServices() {
    zarnApplicationServices& s = g_zarnServices;
    s.scriptRegistrars.push_back(&registerTrainingFunctions);
    // The competition joins the other in-flight systems: created after them, destroyed first.
    s.joinInflightSystems(&createCompetition, &destroyCompetition);
    // The competition is updated before the streamers are simulated, and either runs when the
    // other is absent.
    s.updateCompetition = [] {
        if (zarnCompetition* c = zarnCompetition::current()) c->update();
        if (vxStreamerManager* m = vxStreamerManager::current()) m->simulate();
    };
    vxStreamerProgram::install();
    s.restartCompetition = [] {
        if (zarnCompetition* c = zarnCompetition::current()) c->restart();
    };
    s.competitionMode = [] { return zarnCompetition::current() ? zarnCompetition::current()->getMode() : 0; };
    s.setCompetitionMode = [](int mode) {
        if (zarnCompetition* c = zarnCompetition::current()) c->setMode(mode);
    };
    // With no competition there is no rule to break, so every model is eligible.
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
    // The training mode's start comes first, then the competition's, then the layout's.
    s.modeStartPosition = [](int kind, int pilot, vxFlyingSiteSpot& spot) {
        zarnTrainingMode* t = zarnTrainingMode::current();
        if (t && t->getStartPosition(spot, kind, pilot)) return true;
        zarnCompetition* c = zarnCompetition::current();
        if (c && c->getStartPosition(spot, kind, pilot)) return true;
        zarnLayoutMode* l = zarnLayoutMode::current();
        return l && l->getStartPosition(spot, kind, pilot);
    };
    s.trainingMode = [] { return zarnTrainingMode::current() ? zarnTrainingMode::current()->getMode() : 0; };
    s.setTrainingMode = [](int mode) {
        if (zarnTrainingMode* t = zarnTrainingMode::current()) t->setMode(mode);
    };
    s.isEligibleForTraining = [](int category, int subClass) {
        zarnTrainingMode* t = zarnTrainingMode::current();
        return !t || t->isModelEligible(category, subClass);
    };
    s.layoutMode = [] { return zarnLayoutMode::current() ? zarnLayoutMode::current()->getMode() : 0; };
    s.setLayoutMode = [](int mode) {
        if (zarnLayoutMode* l = zarnLayoutMode::current()) l->setMode(mode);
    };
}
