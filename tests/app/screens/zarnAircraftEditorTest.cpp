#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnTuningPanel.h"
#include "app/screens/zarnAircraftEditor.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/screens/zarnAttributeDialog.h"
#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/scene/manipulator.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/engine/gui/guiChoiceInput.h"
#include "tests/app/core/mainMenuMouse.h"
#include "tests/support/testSupport.h"

// The aircraft editor in the running program on the staged "pittsSpecial": its variant list,
// the attribute pages, the first change making a user copy, renaming and Finished.
namespace {

simGuiComboBox* comboNamed(const std::string& name) { return dynamic_cast<simGuiComboBox*>(g_guiManager->getElement(name)); }
simGuiEditBox* editBox(const std::string& name) { return dynamic_cast<simGuiEditBox*>(g_guiManager->getElement(name)); }

std::vector<std::string> items(simGuiComboBox* c) {
    std::vector<std::string> texts;
    for (int i = 0; c && i < c->getItemCount(); ++i) texts.push_back(c->getItem(i)->text);
    return texts;
}

// The row index of a row name in the editor's attribute rows; -1 when absent.
int editorRowOf(const std::string& name) {
    const auto& rows = zarnAttributeDialog::rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return int(i);
    return -1;
}

std::string userVariant(const std::string& name) {
    return simResources::getSearchBase(1) + "/variants/fixedWing/pittsSpecial_" + name + ".vxv";
}

void openEditor(screenSimulator& sim) {
    g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
    sim.steps(3);
}

}  // namespace

TEST(AircraftEditor, AFirstChangeCopiesDefaultAndARenameLeavesOneFile) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    ASSERT_NE(g_guiManager->getElement("dialogEditAircraft"), nullptr);
    EXPECT_EQ(items(comboNamed("combo_variantList")), (std::vector<std::string>{"Default", "clipped"}));
    EXPECT_FALSE(g_guiManager->getElement("edit_varName")->isEnabled());
    const int roll = editorRowOf("rollAuthority");
    ASSERT_GE(roll, 0);
    simGuiEditBox* box = editBox("attributeEditBox_" + std::to_string(roll));
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getNumber(false), 0.48f);
    // A two-value row has two boxes 34 pixels wide; a label with a line break makes a 44-pixel row.
    const int trim = editorRowOf("Trim");
    ASSERT_NE(g_guiManager->getElement("attributeEditBox_" + std::to_string(trim) + "_element1"), nullptr);
    EXPECT_EQ(g_guiManager->getElement("attributeFrame_" + std::to_string(editorRowOf("Wingspan")))->getHeight(), 44);

    box->setNumber(0.9);
    sim.steps(2);
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");
    ASSERT_TRUE(platformFiles::fileExists(userVariant("Copy")));
    EXPECT_NE(testSupport::readFile(userVariant("Copy")).find("  newObjectType.rollAuthority = 0.900000\n"), std::string::npos);
    EXPECT_EQ(comboNamed("combo_variantList")->getText(), "Copy");
    EXPECT_TRUE(g_guiManager->getElement("edit_varName")->isEnabled());

    // Renamed: the new file is written and the old one goes.
    simGuiElement* name = g_guiManager->getElement("edit_varName");
    name->setText("Fast roll!");
    g_scriptManager->runString("func_editAircraft_variantNameChanged('edit_varName')");
    EXPECT_EQ(name->getText(), "Fast_roll_");
    EXPECT_TRUE(platformFiles::fileExists(userVariant("Fast_roll_")));
    EXPECT_FALSE(platformFiles::fileExists(userVariant("Copy")));

    g_scriptManager->runString("func_editAircraft_apply()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Fast_roll_", "Default"));
}

TEST(AircraftEditor, CopyNamesAreNumberedOnInsteadOfOverwriting) {
    struct copyCase {
        std::string variant;
        std::vector<std::string> taken;
        std::string expected;
    };
    const copyCase cases[] = {
        {"Default", {"Default"}, "Copy"},
        {"Copy", {"Default", "Copy"}, "Copy Copy"},
        {"Race", {"Default", "Race"}, "Race Copy"},
        {"Default", {"Default", "Copy"}, "Copy 2"},
        {"Race", {"Race", "Race Copy", "Race Copy 2"}, "Race Copy 3"},
    };
    for (const copyCase& c : cases) EXPECT_EQ(zarnAircraftEditor::copyName(c.variant, c.taken), c.expected) << c.variant;
}

// The editor's Controls page as drawn on OpenGL offscreen.
TEST(AircraftEditorImages, TheControlsPage) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    g_scriptManager->runString("func_editAircraft_headerSelected('headerCheckbox_1')");
    EXPECT_EQ(g_guiManager->getElement("attributeEditBox_" + std::to_string(editorRowOf("Weight")))->isVisible(), false);
    EXPECT_EQ(g_guiManager->getElement("attributeEditBox_" + std::to_string(editorRowOf("rollAuthority")))->isVisible(), true);
    mouse.moveTo(5, 5);
    sim.steps(100);
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "editAircraft_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "editAircraftControls",
                                      "tests/app/screens/reference");
    g_scriptManager->runString("func_editAircraft_cancel()");
    g_scriptManager->runString("func_editAircraft_headerSelected('headerCheckbox_0')");
}

// An attribute marked for tuning in flight comes back as the tuning panel's item when the
// editor finishes; its field is the row's without the kind word.
TEST(AircraftEditor, MarkedAttributesBecomeTuningItems) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    const int pitch = editorRowOf("pitchAuthority_SLIDER");
    simGuiElement* mark = g_guiManager->getElement("inflightEditableCheckbox_" + std::to_string(pitch));
    ASSERT_NE(mark, nullptr);
    mark->setValue(1);
    g_scriptManager->runString("func_editAircraft_valueChanged('inflightEditableCheckbox_" + std::to_string(pitch) + "')");
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");
    // The copy was rebuilt from its file: the mark is shown again from the tuning list.
    mark = g_guiManager->getElement("inflightEditableCheckbox_" + std::to_string(pitch));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getValue(), 1.0f);
    g_scriptManager->runString("func_editAircraft_apply()");
    sim.steps(2);
    ASSERT_EQ(sim.app->inflightTuningItems.size(), 1u);
    const zarnInflightTuningItem* item = sim.app->inflightTuningItems.front();
    EXPECT_EQ(item->name, "pitchAuthority_SLIDER");
    EXPECT_EQ(zarnTuningPanel::modelField(*item), "pitchAuthority");
    EXPECT_FLOAT_EQ(item->values[0], 0.3f);
    EXPECT_NE(g_guiManager->getElement("pitchAuthority_SLIDER_inflightWheel_0"), nullptr);
    sim.app->clearInflightTuningItems();
}

// The writer refuses names that would leave the variants folder and tells the user when the
// file cannot be written; nothing else is touched.
TEST(AircraftEditor, TheWriterRefusesHostileNamesAndReportsAFailedWrite) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    const std::string settings = simResources::getSearchBase(1);
    for (const char* hostile : {"../../evil", "a/b", "..", "x\\y", "say \"hi\"", "", "Default"}) {
        EXPECT_FALSE(zarnVariantFiles::writeVariantFile(hostile)) << hostile;
        EXPECT_FALSE(platformFiles::fileExists(settings + "/evil.vxv"));
        EXPECT_FALSE(platformFiles::fileExists(settings + "/variants/pittsSpecial_../../evil.vxv"));
    }
    EXPECT_EQ(g_guiManager->getElement("messageBox_dialog"), nullptr);
    // A folder where the file should be: the write fails, the box says so, the folder stays.
    const std::string blocked = settings + "/variants/fixedWing/pittsSpecial_Blocked.vxv";
    platformFiles::createFolder(blocked);
    EXPECT_FALSE(zarnVariantFiles::writeVariantFile("Blocked"));
    EXPECT_TRUE(platformFiles::folderExists(blocked));
    EXPECT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr);
    g_scriptManager->runString("destroyCollection('currentErrorCollection')");
    // A good name is written whole.
    EXPECT_TRUE(zarnVariantFiles::writeVariantFile("Good one"));
    const std::string text = testSupport::readFile(settings + "/variants/fixedWing/pittsSpecial_Good one.vxv");
    EXPECT_EQ(text.rfind("function applyVariant()\n\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "\n\nend");
    g_scriptManager->runString("func_editAircraft_cancel()");
}

// Control+Z returns a box to the model's value; the marker and the centre-of-gravity boxes
// follow each other; "Change units" goes through the settings and comes back.
TEST(AircraftEditor, UndoMarkerAndUnits) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    const std::string roll = "attributeEditBox_" + std::to_string(editorRowOf("rollAuthority"));
    editBox(roll)->setNumber(0.9);
    ASSERT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");
    ASSERT_FLOAT_EQ(editBox(roll)->getNumber(false), 0.9f);
    // While the pilot edits the box: Z alone types; Control+Z puts back the model's own value.
    editBox(roll)->beginEdit();
    g_scriptManager->callGlobalFunction("func_editAircraft_keyHandler", {roll, "90"});
    EXPECT_FLOAT_EQ(editBox(roll)->getNumber(false), 0.9f);
    g_input->keyboard->keyDown[0x11] = 1;
    g_scriptManager->callGlobalFunction("func_editAircraft_keyHandler", {roll, "90"});
    g_input->keyboard->keyDown[0x11] = 0;
    EXPECT_FLOAT_EQ(editBox(roll)->getNumber(false), 0.48f);
    editBox(roll)->endEdit();

    // The marker raised by 10 units: with the wingspan of 1.2 as size reference, 0.12 up.
    manipulator* marker = zarnAircraftEditor::marker();
    ASSERT_NE(marker, nullptr);
    const simVector3 start = marker->position;
    simVector3 raised = start;
    raised.y += 10;
    marker->setPosition(raised);
    zarnAttributeDialog::onCentreOfGravityMoved(marker, 0, nullptr);
    simGuiElement* vertical = zarnAttributeDialog::findAttributeElement("Vertical_centre_of_gravity");
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getText(), "0.12");
    // And back: 0.18 in the box puts the marker 15 units above the canopy.
    editBox(vertical->getName())->setNumber(0.18);
    EXPECT_NEAR(zarnAircraftEditor::marker()->position.y, start.y + 15, 1e-3);

    g_scriptManager->runString("func_editAircraft_changeUnits()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);
    EXPECT_NE(g_guiManager->getElement("list_settingsGroups"), nullptr);
    g_scriptManager->runString("func_systemSettings_cancel()");
    sim.steps(3);
    EXPECT_NE(g_guiManager->getElement("dialogEditAircraft"), nullptr);
    g_scriptManager->runString("func_editAircraft_cancel()");
}

// A first change on a shipped variant copies it under "<name> Copy"; a two-value row's boxes
// share the 68 pixels from x 206.
TEST(AircraftEditor, AShippedVariantIsCopiedOnItsFirstChange) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "clipped", "Default");
    openEditor(sim);
    EXPECT_EQ(comboNamed("combo_variantList")->getText(), "clipped");
    const int trim = editorRowOf("Trim");
    simGuiElement* first = g_guiManager->getElement("attributeEditBox_" + std::to_string(trim) + "_element0");
    simGuiElement* second = g_guiManager->getElement("attributeEditBox_" + std::to_string(trim) + "_element1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The single boxes of the page start where the first element box does.
    simGuiElement* single = g_guiManager->getElement("attributeEditBox_" + std::to_string(editorRowOf("rollAuthority")));
    EXPECT_EQ(first->getX(), single->getX());
    EXPECT_EQ(second->getX() - first->getX(), 34);
    EXPECT_EQ(second->getWidth(), 34);
    // The shipped variant's value is shown: clipped ailerons roll harder.
    EXPECT_FLOAT_EQ(editBox("attributeEditBox_" + std::to_string(editorRowOf("rollAuthority")))->getNumber(false), 0.56f);
    dynamic_cast<simGuiEditBox*>(second)->setNumber(0.05);
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "clipped Copy");
    const std::string copy = testSupport::readFile(userVariant("clipped Copy"));
    EXPECT_NE(copy.find("  newObjectType.Trim = { 0.000, 0.050}\n"), std::string::npos) << copy;
    EXPECT_NE(copy.find("  newObjectType.rollAuthority = 0.560000\n"), std::string::npos) << copy;
    g_scriptManager->runString("func_editAircraft_cancel()");
}

// The program ends with the editor open; the next start opens it again.
TEST(AircraftEditor, AnEditorOpenAtTheEndGoesWithTheProgram) {
    for (int run = 0; run < 2; ++run) {
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
        openEditor(sim);
        EXPECT_NE(zarnAircraftEditor::marker(), nullptr);
    }
    EXPECT_EQ(zarnAircraftEditor::marker(), nullptr);
}

// The wing-section list comes from the shipped airfoil scripts, which the editor's own script
// runs: one item with its icon per airfoil, in the same order on every opening. Entries that an
// airfoil script gets wrong are left out and the others stay.
TEST(AircraftEditor, TheWingSectionListHoldsTheShippedAirfoils) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    struct opening {
        const char* before;
        std::vector<std::string> items;
    };
    const opening openings[] = {
        {"airfoilData = nil", {"Flat bottom", "Semi-symmetrical", "Symmetrical"}},
        {"airfoilData.broken = 5 airfoilData.nameless = { icon = 'airfoil_symmetric.bmp' } "
         "airfoilData.iconless = { name = 'No icon' } airfoilData.wrongIcon = { name = 'Bad icon', icon = '../x.bmp' }",
         {"Flat bottom", "No icon", "Semi-symmetrical", "Symmetrical", "Bad icon"}},
    };
    for (const opening& o : openings) {
        g_scriptManager->runString(o.before);
        openEditor(sim);
        const int row = editorRowOf("Airfoil_COMBO");
        ASSERT_GE(row, 0);
        simGuiComboBox* list = comboNamed("attributeComboBox_" + std::to_string(row));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(items(list), o.items) << o.before;
        for (int i = 0; i < list->getItemCount(); ++i) {
            const std::string& text = list->getItem(i)->text;
            EXPECT_EQ(list->getItem(i)->image != nullptr, text != "No icon" && text != "Bad icon") << text;
        }
        EXPECT_EQ(list->getText(), "Flat bottom");  // the model's Airfoil 0
        if (o.items.size() > 3) {
            for (const char* named : {"\"broken\"", "\"nameless\""}) {
                EXPECT_NE(sim.log().find(std::string("the airfoil entry ") + named + " of airfoilData has no name"),
                          std::string::npos)
                    << named;
            }
        }
        g_scriptManager->runString("func_editAircraft_cancel()");
        sim.steps(2);
    }
    g_scriptManager->runString("airfoilData = nil");
}

// The pilot drags the centre-of-gravity marker up with the mouse: the marker and the vertical
// box follow, and the model keeps its angles. A drag beside the marker turns the model.
TEST(AircraftEditor, DraggingTheMarkerMovesItAndNotTheModel) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openEditor(sim);
    sim.steps(10);  // drawn: the marker knows where it lies on the screen
    manipulator* marker = zarnAircraftEditor::marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->onScreen);
    auto drag = [&](int x, int y, int dy) {
        postMouseMoveTo(x, y);
        sim.steps(5);
        const bool onMarker = marker->isDragging();
        g_input->mouse->setButton(0, true);
        sim.steps(5);
        for (int i = 1; i <= 6; ++i) {
            postMouseMoveTo(x, y + dy * i / 6);
            sim.steps(5);
        }
        g_input->mouse->setButton(0, false);
        sim.steps(5);
        return onMarker;
    };
    const float yaw = aircraftPreviewState.yaw, pitch = aircraftPreviewState.pitch;
    const simVector3 start = marker->position;
    ASSERT_TRUE(drag(int(marker->centreScreen.x), int(marker->centreScreen.y), -40));
    EXPECT_GT(marker->position.y, start.y + 1);
    EXPECT_FLOAT_EQ(aircraftPreviewState.yaw, yaw);
    EXPECT_FLOAT_EQ(aircraftPreviewState.pitch, pitch);
    simGuiElement* vertical = zarnAttributeDialog::findAttributeElement("Vertical_centre_of_gravity");
    ASSERT_NE(vertical, nullptr);
    EXPECT_GT(std::stof(vertical->getText()), 0.0f) << vertical->getText();

    // Beside the marker, in the preview's corner: the model turns.
    simGuiElement* preview = g_guiManager->getElement("image_aircraftPreview");
    ASSERT_FALSE(drag(preview->getX() + 20, preview->getY() + 20, 40));
    EXPECT_NE(aircraftPreviewState.pitch, pitch);
    g_scriptManager->runString("func_editAircraft_cancel()");
}

// The help box under the preview says what the attribute under the pointer does: the row's
// label and description, once, in place of what it said before (the pointer resting on a row
// added the same lines again every frame, and the box's first lines never changed).
TEST(AircraftEditor, TheHelpBoxShowsTheRowUnderThePointerOnce) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    openPittsEditorSettled(sim, mouse);
    for (const char* name : {"Weight", "Airfoil_COMBO"}) {
        SCOPED_TRACE(name);
        const int row = editorRowOf(name);
        ASSERT_GE(row, 0);
        simGuiElement* label = g_guiManager->getElement("attributeName_" + std::to_string(row));
        ASSERT_NE(label, nullptr);
        mouse.moveTo(label->getX() + 20, label->getY() + label->getHeight() / 2);
        sim.steps(20);
        const std::string heading = zarnAttributeDialog::rows()[size_t(row)].label + ":";
        const std::vector<std::string> shown = textsDrawnBy(*sim.app, "text_editAircraft_tooltip");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), heading);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), heading), 1);
    }
    g_scriptManager->runString("func_editAircraft_cancel()");
}

namespace {

// Every file below the folder whose name holds the text.
std::vector<std::string> filesNaming(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.path().filename().string().find(text) != std::string::npos) found.push_back(e.path().string());
    return found;
}

// The button of the open message box, or null.
simGuiElement* messageBoxButton() {
    for (const char* name : {"messageBox_buttonA", "messageBox_buttonB", "messageBox_buttonC"})
        if (simGuiElement* b = g_guiManager->getElement(name)) return b;
    return nullptr;
}

}  // namespace

// A variant name typed into the name box and taken by what writes it (Finished, New, or Enter,
// which renames): a folder separator becomes "_" as the box filters it; a name the files cannot
// take is refused with the warning box and the editor stays open, as it does when the file
// cannot be written (a folder stands in its place). Either way the pilot's change is kept in a
// variant that exists, the selection names a variant that exists, nothing is written outside the
// variants folder, and the log holds no error the pilot was not told of.
TEST(AircraftEditor, ATypedVariantNameIsFilteredOrRefusedBeforeItIsWritten) {
    struct nameCase {
        const char* typed;
        const char* taker;  // the button pressed after typing; Enter when empty
        bool refused;
        const char* selected;  // the variant flown once the pilot has pressed Finished
    };
    const nameCase cases[] = {
        {"../../outside", "buttonFinished", true, "Copy"},
        {"F3A/Sport", "buttonFinished", false, "F3A_Sport"},
        {"..", "buttonFinished", true, "Copy"},
        {"../../outside", "buttonNewVariant", true, nullptr},
        {"F3A/Sport", "buttonNewVariant", false, "F3A_Sport Copy"},
        {"../../outside", "", true, "Copy"},
        {"F3A/Sport", "", false, "F3A_Sport"},
        {"Blocked", "buttonFinished", true, "Copy"},
    };
    for (const nameCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " taken by " + (*c.taker ? c.taker : "Enter"));
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        screenMouse mouse{[&sim](int n) { sim.steps(n); }};
        openPittsEditorSettled(sim, mouse);
        ASSERT_NE(g_guiManager->getElement("dialogEditAircraft"), nullptr);
        const size_t logBefore = sim.log().size();
        const std::string blocked = simResources::getSearchBase(1) + "/variants/fixedWing/pittsSpecial_Blocked.vxv";
        if (std::string(c.typed) == "Blocked") platformFiles::createFolder(blocked);
        // A change to "Default" makes the pilot's copy, "Copy".
        editBox("attributeEditBox_" + std::to_string(editorRowOf("rollAuthority")))->setNumber(0.9);
        ASSERT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");

        ASSERT_TRUE(mouse.clickOn("edit_varName"));
        sim.steps(15);
        guiTest::typeText(c.typed);
        sim.steps(2);
        if (*c.taker) {
            ASSERT_TRUE(mouse.clickOn(c.taker));
        } else {
            guiTest::tapKey(13);
        }
        sim.steps(5);
        EXPECT_EQ(g_guiManager->getElement("messageBox_dialog") != nullptr, c.refused);
        if (simGuiElement* ok = messageBoxButton()) {
            EXPECT_NE(g_guiManager->getElement("dialogEditAircraft"), nullptr) << "the editor stays open";
            ASSERT_TRUE(mouse.clickOn(ok));
            sim.steps(2);
        }
        if (g_guiManager->getElement("dialogEditAircraft")) ASSERT_TRUE(mouse.clickOn("buttonFinished"));
        sim.steps(5);
        EXPECT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);

        const zarnModelSelection flown = g_zarnOptions->default_model[0];
        if (c.selected) EXPECT_EQ(flown.variantName, c.selected);
        const std::string file = userVariant(flown.variantName);
        ASSERT_TRUE(platformFiles::fileExists(file)) << flown.variantName;
        EXPECT_NE(testSupport::readFile(file).find("  newObjectType.rollAuthority = 0.900000\n"), std::string::npos);
        EXPECT_TRUE(filesNaming(sim.folder.path(), "outside").empty());
        // The one error logged is the write that the pilot's box told of.
        std::string log = sim.log().substr(logBefore);
        if (std::string(c.typed) == "Blocked") {
            EXPECT_TRUE(platformFiles::folderExists(blocked));
            log = log.substr(0, log.find("filename: " + blocked));
        }
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    }
}

namespace {

bool recentlyUsed(const zarnModelSelection& s) {
    for (const zarnModelSelection& r : g_zarnOptions->recentModels)
        if (r == s) return true;
    return false;
}

}  // namespace

// A variant made with New and cancelled leaves no trace in "Recently used", also after a
// restart; a recent variant deleted since it was flown, picked from "Recently used", is told to
// the pilot and the model flies without it, as the loader flies a variant it cannot find.
TEST(AircraftEditor, RecentlyUsedHoldsNoCancelledVariantAndToldOfADeletedOne) {
    testSupport::tempFolder root;
    writeReturningPilotOptions(root.path() + "/CorvaneSim");
    const zarnModelSelection copy("pittsSpecial", "Copy", "Default");
    {
        screenSimulator sim(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(sim.started());
        screenMouse mouse{[&sim](int n) { sim.steps(n); }};
        openPittsEditorSettled(sim, mouse);
        ASSERT_TRUE(mouse.clickOn("buttonNewVariant"));
        ASSERT_EQ(g_zarnOptions->default_model[0], copy);
        ASSERT_TRUE(mouse.clickOn("buttonCancel"));
        sim.steps(5);
        EXPECT_FALSE(recentlyUsed(copy));
        int x = 0, y = 0;
        ASSERT_TRUE(mainMenuMouse::clickPath(sim, {"Model", "Recently used"}));
        sim.steps(10);
        EXPECT_FALSE(mainMenuMouse::findDrawnText(sim, "pittsSpecial - Copy", x, y));
    }
    {
        screenSimulator sim(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(sim.started());
        EXPECT_FALSE(recentlyUsed(copy)) << "after a restart";
        screenMouse mouse{[&sim](int n) { sim.steps(n); }};
        // Made and kept with Finished, then deleted in the editor.
        openPittsEditorSettled(sim, mouse);
        ASSERT_TRUE(mouse.clickOn("buttonNewVariant"));
        ASSERT_TRUE(mouse.clickOn("buttonFinished"));
        sim.steps(5);
        ASSERT_TRUE(recentlyUsed(copy));
        ASSERT_TRUE(mainMenuMouse::clickPath(sim, {"Model", "Edit model"}));
        sim.steps(5);
        ASSERT_EQ(comboNamed("combo_variantList")->getText(), "Copy");
        ASSERT_TRUE(mouse.clickOn("buttonDeleteVariant"));
        ASSERT_TRUE(mouse.clickOn("messageBox_buttonA"));
        ASSERT_FALSE(platformFiles::fileExists(userVariant("Copy")));
        ASSERT_TRUE(mouse.clickOn("buttonFinished"));
        sim.steps(5);
        ASSERT_EQ(g_zarnOptions->default_model[0].variantName, "Default");
        const size_t logBefore = sim.log().size();
        ASSERT_TRUE(mainMenuMouse::clickPath(sim, {"Model", "Recently used", "pittsSpecial - Copy"}));
        sim.steps(5);
        EXPECT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr) << "the pilot is told";
        EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Default", "Default"));
        EXPECT_FALSE(recentlyUsed(copy));
        const std::string log = sim.log().substr(logBefore);
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    }
}
