#include <algorithm>
#include <string>

#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "tests/app/models/modelFlight.h"

// A glider chosen on the aircraft selection screen during a flight is thrown from the hand, as
// one loaded at start is (15 m/s along its heading, 2 m above its launch line), not left to
// fall from the hand.
using namespace modelFlight;

TEST(GliderChosen, AGliderChosenOnTheScreenIsThrown) {
    testSupport::tempFolder folder;
    flight f;
    f.model = "pittsSpecial";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    flightRunOptions o = optionsFor(f, folder.path());
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    session.frames(50);
    ASSERT_TRUE(g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')") == 0);
    session.frames(3);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* glider = tree->findItem("skylarkGlider");
    ASSERT_NE(glider, nullptr);
    tree->setSelectedItem(glider, true, true);
    ASSERT_TRUE(g_scriptManager->runString("func_selectAircraft_accept()") == 0);
    double fastest = 0;
    for (int i = 0; i < 100; ++i) {
        session.frame(false);
        zarnObject* m = session.app->getModel(0);
        if (m && m->modelSelection.modelName == "skylarkGlider")
            fastest = std::max(fastest, double(m->getVelocity().length()));
    }
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->modelSelection.modelName, "skylarkGlider");
    EXPECT_GT(fastest, 1300.0) << "cm/s: the throw";
}
