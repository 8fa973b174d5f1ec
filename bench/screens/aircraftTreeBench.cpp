// Filling the aircraft tree for 300 installed models (each with a shipped variant) and 300 user
// variants, against one plain listing of those folders (the sub-folders of the models' folder
// and the files below it and below the user's variants): milliseconds per fill and the ratio
// ours / baseline. The program and settings folders are made in a temporary folder; the GUI
// draws on the recording back-end. Runs headless with SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/zarnAircraftTree.h"
#include "bench/benchRounds.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/support/sceneSystemScope.h"

namespace {

constexpr int models = 300;

void touch(const std::string& path) { std::ofstream(path) << "-"; }

// 300 models in three categories, each with a shipped variant; 300 user variants.
void makeFolders(const std::string& root) {
    const char* categories[] = {"fixed_wing", "gliders", "helicopters"};
    for (int i = 0; i < models; ++i) {
        const std::string name = "model" + std::to_string(i);
        const std::string folder = root + "/program/resources/objects/aircraft/" + categories[i % 3] + "/" + name;
        platformFiles::createFolder(folder);
        for (const char* ending : {".vxm", ".geo", ".bmp", "_preview.bmp", "_Race.vxv"}) touch(folder + "/" + name + ending);
        const std::string user = root + "/settings/variants/" + categories[i % 3];
        platformFiles::createFolder(user);
        touch(user + "/" + name + "_Mine.vxv");
    }
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    char pattern[] = "/tmp/corvaneTreeBenchXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::string root = made;
    makeFolders(root);
    simApplication::setProcessCommandLine("\"" + root + "/program/CorvaneSim\" -SETTINGSPATH \"" + root + "/settings\"");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneTreeBench", nullptr, true, 100.0f);
    new simConsole(false, "diagnostic.log");
    new simOptions();
    app->createWindow(nullptr);
    auto setup = std::make_shared<gfxRecordingSetup>();
    gfxRecordingInterface::install(setup);
    registerSceneLoaders();
    auto scenes = std::make_unique<sceneSystemScope>();
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
    new simInput();
    new simMouse();
    new simKeyboard();
    simCreateGuiSystem();
    new simGuiTreeViewBox("treeAircraft", 0, 0, 300, 500, "", "");

    size_t items = 0;
    auto count = [&](auto&& self, const simGuiTreeViewBoxItem* item) -> void {
        items += item->children.size();
        for (const simGuiTreeViewBoxItem* c : item->children) self(self, c);
    };
    auto ours = [&] { zarnAircraftTree::fillAircraftTree(); };
    size_t listed = 0;
    auto baseline = [&] {
        std::vector<std::string> folders, files, user;
        simResources::listFolder("objects/aircraft", "DIR", folders, true, 0);
        simResources::listFolder("objects/aircraft", "*.*", files, true, 0);
        simResources::listFolder("variants", "vxv", user, true, 1);
        listed = folders.size() + files.size() + user.size();
    };
    const benchRounds::figures f = benchRounds::alternate(40, ours, baseline);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
    if (tree) count(count, tree->root);
    std::printf("aircraft tree, %d models and %d user variants (%zu items; baseline listed %zu names)\n", models, models,
                items, listed);
    std::printf("  fill %.3f ms, one listing %.3f ms, ratio %.2f (target at most 3)\n", f.ours, f.baseline, f.ratio());
    delete app;
    delete g_console;
    gfxSetInterfaceFactory(nullptr);
    return 0;
}
