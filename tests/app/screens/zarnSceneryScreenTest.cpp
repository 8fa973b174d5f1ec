#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnSceneryPreview.h"
#include "app/screens/zarnSceneryScreen.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The scenery screen: site headers read within their fields, the tree of official and
// user-created sites, and what OK does.
namespace {

// A site file's header: the magic text, 4 skipped bytes, then the name and description fields
// (each written whole when fill is set: no zero byte).
std::string siteHeader(const std::string& magic, const std::string& name, const std::string& description,
                       bool fill = false) {
    std::string bytes(548, '\0');
    bytes.replace(0, magic.size(), magic);
    if (fill) {
        bytes.replace(36, 256, std::string(256, 'N'));
        bytes.replace(292, 256, std::string(256, 'D'));
    } else {
        bytes.replace(36, name.size(), name);
        bytes.replace(292, description.size(), description);
    }
    return bytes;
}

const std::string magic = "VELMORASTANDEX FLYING SITE";

}  // namespace

TEST(SceneryHeader, ReadsTextsWithinTheirFields) {
    struct headerCase {
        std::string bytes;
        bool ok;
        std::string name, description;
    };
    const headerCase cases[] = {
        {siteHeader(magic, "Meadow", "Grass and trees"), true, "Meadow", "Grass and trees"},
        {siteHeader(magic, "", "", true), true, std::string(256, 'N'), std::string(256, 'D')},
        {siteHeader("VELMORASTANDEX FLYING SITX", "Meadow", ""), false, "", ""},
        {siteHeader(magic + "!", "Meadow", ""), false, "", ""},
        {siteHeader(magic, "Meadow", "Grass").substr(0, 400), false, "", ""},
        {std::string(), false, "", ""},
    };
    for (const headerCase& c : cases) {
        std::string name, description;
        EXPECT_EQ(zarnSceneryScreen::parseSiteHeader(c.bytes, name, description), c.ok) << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(description, c.description);
        }
    }
}

TEST(SceneryHeader, TheSessionMessageCarriesTheWholeNameOrIsRefused) {
    const std::vector<uint8_t> m = zarnSceneryScreen::sessionUpdateMessage("flyingField", 3);
    ASSERT_EQ(m.size(), 72u);
    EXPECT_EQ(m[0], 92);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[1])), "flyingField");
    EXPECT_EQ(m[68], 3);
    EXPECT_EQ(m[71], 0);
    EXPECT_EQ(zarnSceneryScreen::sessionUpdateMessage(std::string(66, 's'), 0).size(), 72u);
    // 67 characters do not fit with the zero byte: a cut name would name another site.
    EXPECT_TRUE(zarnSceneryScreen::sessionUpdateMessage(std::string(67, 's'), 0).empty());
}

TEST(SceneryScreen, TheTreeListsGoodSitesAndSelectsTheUsersCopyOfTheLoadedSite) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const std::string user = simResources::getSearchBase(1) + "/Flying sites";
    platformFiles::createFolder(user);
    testSupport::writeFile(user + "/meadow.vxf", siteHeader(magic, "Meadow", "Grass and trees"));
    testSupport::writeFile(user + "/flyingField.vxf", siteHeader(magic, "My flying field", "A copy"));
    testSupport::writeFile(user + "/long.vxf", siteHeader(magic, "", "", true));
    testSupport::writeFile(user + "/wrong.vxf", siteHeader("SOMETHING ELSE", "Wrong", ""));
    testSupport::writeFile(user + "/short.vxf", magic);

    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_flyingSites"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->root->getChildCount(), 2);
    simGuiTreeViewBoxItem* official = tree->root->getChild(0);
    simGuiTreeViewBoxItem* created = tree->root->getChild(1);
    EXPECT_EQ(official->text, "Official");
    EXPECT_EQ(created->text, "User-created");
    ASSERT_GE(official->getChildCount(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < created->getChildCount(); ++i) names.push_back(created->getChild(i)->text);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Meadow", "My flying field", std::string(256, 'N')}));
    simGuiTreeViewBoxItem* selected = tree->getSelectedItem(true, true);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text, "My flying field");
    auto* box = dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("text_sceneryDescription"));
    ASSERT_NE(box, nullptr);

    // A second pick raises the open screen.
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(1);
    EXPECT_EQ(liveElementsNamed("dialogSelectScenery"), 1);

    // OK on the loaded site closes the screen and changes nothing, not even the start records.
    g_zarnOptions->default_modelStart[2].angle1 = 45;
    g_scriptManager->runString("func_selectScenery_accept()");
    sim.steps(1);
    EXPECT_EQ(g_guiManager->getElement("dialogSelectScenery"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_modelStart[2].angle1, 45);
}

// A site's name and description come from its file, the pilot's own or one he was given: the
// description box shows them as they stand, whatever they say ("#CLEAR" empties the box only when
// the screen itself asks for it).
TEST(SceneryScreen, TheDescriptionShowsTheSitesTextsAsTheyStand) {
    const struct {
        const char* name;
        const char* description;
    } cases[] = {{"#CLEAR", "A copy"}, {"My flying field", "#CLEAR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.description);
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        const std::string user = simResources::getSearchBase(1) + "/Flying sites";
        platformFiles::createFolder(user);
        testSupport::writeFile(user + "/flyingField.vxf", siteHeader(magic, c.name, c.description));
        g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
        sim.steps(2);
        ASSERT_NE(g_guiManager->getElement("dialogSelectScenery"), nullptr);
        EXPECT_EQ(textsDrawnBy(*sim.app, "text_sceneryDescription"),
                  (std::vector<std::string>{c.name, c.description}));
    }
}

TEST(SceneryScreen, OkOnAnotherSiteLoadsItAndResetsTheStartAngles) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The user's copy of the program's site, with its pictures, under another name.
    const std::string from = simResources::getSearchBase(0) + "/environments/flyingField/";
    const std::string to = simResources::getSearchBase(1) + "/Flying sites/";
    platformFiles::createFolder(to);
    std::vector<platformFiles::entry> files;
    platformFiles::listFolder(from, "*", files);
    for (const platformFiles::entry& f : files) {
        std::string target = f.name;
        if (target.rfind("flyingField", 0) == 0 && target.find('_') == std::string::npos)
            target = "copyField" + target.substr(11);
        platformFiles::copyFile(from + f.name, to + target);
    }
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_flyingSites"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->root->getChildCount(), 2);
    ASSERT_EQ(tree->root->getChild(1)->getChildCount(), 1);
    tree->setSelectedItem(tree->root->getChild(1)->getChild(0), true, true);
    g_zarnOptions->default_modelStart[5].angle2 = 30;
    g_scriptManager->runString("func_selectScenery_accept()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("dialogSelectScenery"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_flyingSite, "copyField");
    EXPECT_EQ(g_zarnOptions->default_modelStart[5].angle2, 0);
}


// The preview turns a quarter radian a second by itself; a drag over it turns it by the mouse
// and stops the turning until another site is chosen; a site without its panorama cube map
// draws nothing and does not turn.
TEST(SceneryScreen, ThePreviewTurnsByItselfUntilDraggedAndNotWithoutItsCubeMap) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    mouse.moveTo(5, 5);
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(5);
    const zarnSceneryPreview::state& s = zarnSceneryPreview::current();
    EXPECT_EQ(s.cubeMap, "flyingFieldcubemap.dds");
    sim.app->redraw();
    const float before = s.yaw;
    sim.steps(100);
    sim.app->redraw();
    EXPECT_NEAR(s.yaw - before, 0.25f, 0.01f) << "1000 ms at 0.00025 per ms";

    simGuiElement* preview = g_guiManager->getElement("image_sceneryPreview");
    ASSERT_NE(preview, nullptr);
    const int cx = preview->getX() + preview->getWidth() / 2, cy = preview->getY() + preview->getHeight() / 2;
    mouse.moveTo(cx, cy);
    g_input->mouse->setButton(0, true);
    sim.steps(5);
    sim.app->redraw();
    ASSERT_TRUE(s.dragging);
    const float start = s.dragStartYaw;
    mouse.moveTo(cx + 50, cy - 20);
    sim.steps(5);
    sim.app->redraw();
    EXPECT_NEAR(s.yaw, start + 0.5f, 0.001f);
    EXPECT_NEAR(s.pitch, -0.2f, 0.001f);
    g_input->mouse->setButton(0, false);
    sim.steps(5);
    sim.app->redraw();
    const float dragged = s.yaw;
    sim.steps(100);
    sim.app->redraw();
    EXPECT_FALSE(s.dragging);
    EXPECT_FLOAT_EQ(s.yaw, dragged) << "no turning after a drag";

    // A user's site without its cube map: chosen, it shows nothing and stays still.
    const std::string user = simResources::getSearchBase(1) + "/Flying sites";
    platformFiles::createFolder(user);
    testSupport::writeFile(user + "/meadow.vxf", siteHeader(magic, "Meadow", "Grass and trees"));
    g_scriptManager->runString("destroyCollection('selectionScreen_sceneryPreview') destroyCollection('selectionScreen')");
    mouse.moveTo(5, 5);
    g_zarnOptions->default_flyingSite = "meadow";
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(100);
    sim.app->redraw();
    EXPECT_EQ(s.cubeMap, "meadowcubemap.dds");
    EXPECT_FLOAT_EQ(s.yaw, 0);
}

// The pilot turns the preview by dragging it with the left or the right button, as the window
// reports them; the middle button does not turn it.
TEST(SceneryScreen, TheLeftOrTheRightButtonDragsThePreviewAndTheMiddleOneDoesNot) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    mouse.moveTo(5, 5);
    sim.steps(screenSimulator::framesUntilSettled);
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(30);  // a pilot's hand takes a moment: the preview takes no press in its first 250 ms
    simGuiElement* preview = g_guiManager->getElement("image_sceneryPreview");
    ASSERT_NE(preview, nullptr);
    const int cx = preview->getX() + preview->getWidth() / 2, cy = preview->getY() + preview->getHeight() / 2;
    const zarnSceneryPreview::state& s = zarnSceneryPreview::current();
    struct buttonCase {
        const char* name;
        windowButton button;
        bool turns;
    };
    const buttonCase cases[] = {
        {"left", windowButton::left, true}, {"right", windowButton::right, true}, {"middle", windowButton::middle, false}};
    for (const buttonCase& c : cases) {
        SCOPED_TRACE(c.name);
        mouse.moveTo(cx, cy);
        sim.app->redraw();
        postWindowButton(c.button, true);
        sim.steps(1);
        sim.app->redraw();
        const float before = s.yaw;
        mouse.moveTo(cx + 60, cy);
        sim.steps(2);
        sim.app->redraw();
        if (c.turns) EXPECT_NEAR(s.yaw - before, 0.6f, 0.001f) << "60 pixels at 0.01 radian each";
        else EXPECT_LT(std::fabs(s.yaw - before), 0.1f);
        postWindowButton(c.button, false);
        sim.steps(2);
        sim.app->redraw();
        EXPECT_FALSE(s.dragging);
    }
}
