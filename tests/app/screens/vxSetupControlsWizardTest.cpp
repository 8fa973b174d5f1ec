/*
 * Drives a wizard through simulated mouse clicks inside a running simulator, against profile
 * folders written to disk for the test. The fixture saves the profiles, rebuilds the profile
 * manager from them and only then opens the wizard, so each test starts with the tree in place.
 * The tests then read the tree's rows, or click on and check the wizard's stage and the pilots'
 * profiles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxWizardDefinitions.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"

// "Setup Controls" over the pilot's profile folders: the tree lists the folders that hold
// profiles, Next without a choice goes the custom-profile way, a chosen profile becomes the
// first pilot's and the wizard closes.
namespace {

struct setupControls : ::testing::Test {
    void SetUp() override {
        // A fatal assertion here ends SetUp and googletest skips the test body, so the tests can
        // use tree without a null check.
        ASSERT_TRUE(sim.started());
        // "Custom" with two profiles and an empty "Spare" folder; the manager reads them anew.
        platformFiles::createFolder(vxControlProfile::getProfilesFolder() + "/Custom");
        for (const char* name : {"Club trainer", "Heli 3D"}) {
            vxControlProfile p;
            p.setName(name);
            p.setFolder("Custom");
            ASSERT_TRUE(p.save()) << name;
        }
        platformFiles::createFolder(vxControlProfile::getProfilesFolder() + "/Spare");
        // The new manager's pointer isn't kept here: the next line relies on the constructor
        // setting the global again.
        delete g_controlProfileManager;
        new vxControlProfileManager();
        // Pilot index 0 starts without a profile, so one found there later can only come from the
        // wizard.
        g_controlProfileManager->setPilotProfile(0, nullptr);
        ASSERT_NE(vxWizardDefinitions::open("Setup Controls"), nullptr);
        tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
        ASSERT_NE(tree, nullptr);
    }
    // Walks the tree depth first, leaving out the item passed in and indenting two spaces per
    // level: a profile under "Custom" comes out as "  Heli 3D".
    std::vector<std::string> rows(simGuiTreeViewBoxItem* item, const std::string& indent = "") {
        std::vector<std::string> out;
        for (simGuiTreeViewBoxItem* child : item->children) {
            out.push_back(indent + child->text);
            for (const std::string& r : rows(child, indent + "  ")) out.push_back(r);
        }
        return out;
    }
    screenSimulator sim;
    // Declared after sim because its callback steps sim.
    screenMouse mouse{[this](int n) { sim.steps(n); }};
    simGuiTreeViewBox* tree = nullptr;
};

}  // namespace

TEST_F(setupControls, TheTreeListsFoldersWithProfilesOnly) {
    const std::vector<std::string> all = rows(tree->root);
    // Four rows at least: the "not listed" entry, "Custom" and its two profiles.
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0], "My transmitter is not listed here");
    EXPECT_EQ(tree->getText(), "My transmitter is not listed here");
    bool custom = false;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(all[i], "Spare");
        if (all[i] != "Custom") continue;
        custom = true;
        // Guards the two reads below against running past the end.
        ASSERT_LT(i + 2, all.size());
        EXPECT_EQ(all[i + 1], "  Club trainer");
        EXPECT_EQ(all[i + 2], "  Heli 3D");
    }
    // Without this flag the loop would pass even if "Custom" were absent.
    EXPECT_TRUE(custom);
    EXPECT_FALSE(openWizardNamed("Setup Controls")->getBackButton()->isEnabled());
}

TEST_F(setupControls, NextWithoutAChoiceGoesTheCustomWayAndAChoiceBecomesThePilotsProfile) {
    ASSERT_TRUE(mouse.clickWizard("Setup Controls", "next"));
    EXPECT_EQ(openWizardNamed("Setup Controls")->getCurrentStage(), 2);
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(0), nullptr);
    openWizardNamed("Setup Controls")->safeDelete();
    sim.steps(1);

    setupPilot = 3;  // the profile is the first pilot's whatever the set-up pilot
    ASSERT_NE(vxWizardDefinitions::open("Setup Controls"), nullptr);
    // The pointer from SetUp belonged to the first wizard, so the tree is looked up again.
    tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
    ASSERT_NE(tree->selectItem("Heli 3D", true, true), nullptr);
    ASSERT_TRUE(mouse.clickWizard("Setup Controls", "next"));
    sim.steps(1);
    EXPECT_EQ(openWizardNamed("Setup Controls"), nullptr);
    ASSERT_NE(g_controlProfileManager->getPilotProfile(0), nullptr);
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(0)->getName(), "Heli 3D");
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(3), nullptr);
    // The fixture doesn't own this variable, so the value would carry over into later tests.
    setupPilot = 0;
}
