/*
 * Fills the scenery tree with the flying sites found on disk, previews the selected one and loads
 * it, or asks the session for it, on accept. Init reads the header of each site file and stores
 * description and path in its row; the other handlers work from those rows. Two resource
 * collections divide the pictures by lifetime: one lasts as long as the screen, the other is
 * replaced at each selection. Accept removes both.
 */
#include "app/screens/zarnSceneryScreen.h"

#include <lua.hpp>

#include <cstring>
#include <fstream>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnSceneryPreview.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteFileReader.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"

namespace zarnSceneryScreen {

namespace {

// The header is a 32-byte magic text, 4 bytes that are skipped, then a name and a description of
// 256 bytes each: 548 bytes in all.
constexpr size_t magicField = 32, nameField = 256, headerSize = magicField + 4 + 2 * nameField;

simGuiTreeViewBox* tree() {
    return g_guiManager ? dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_flyingSites")) : nullptr;
}

simTexture* loadedTexture(const std::string& name) {
    return g_resources && !name.empty() ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

// Cuts the last four characters whatever they are, so it suits only extensions of three letters:
// "field.vxf" becomes "field". Anything shorter than four characters gives an empty result.
std::string withoutExtension(const std::string& file) { return file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string(); }

// Adds the rows of one folder's sites under parent; returns the row of the options' site.
simGuiTreeViewBoxItem* addSites(simGuiTreeViewBox& t, simGuiTreeViewBoxItem* parent, const std::string& folder, int base,
                                const std::vector<std::string>& files) {
    simGuiTreeViewBoxItem* remembered = nullptr;
    // The options hold the site without its extension, so it is added for the comparison with the
    // listed files. Without options this stays empty and matches no file.
    const std::string current = g_zarnOptions ? g_zarnOptions->default_flyingSite + ".vxf" : std::string();
    for (const std::string& file : files) {
        std::string name, description, path;
        // A file that cannot be read or has the wrong header gets no row, and the others are still
        // listed.
        if (!readSiteFileHeader(folder, base, file, name, description, path)) continue;
        // The icon sits beside the site file under a joined name: "field.vxf" goes with
        // "fieldicon.dds". If it does not load, the row is added without a picture.
        const std::string icon = withoutExtension(file) + "icon.dds";
        simTexture* image = nullptr;
        if (g_resources && g_resources->loadResource(g_zarnApplication, folder, icon, "noMipmaps | managedResourcePool", false, true, base))
            image = loadedTexture(icon);
        auto* row = parent->addChild(new simGuiTreeViewBoxItem(name, image, false, &t));
        // Slot 0 holds the description and slot 1 the path. Group rows get neither, which is how
        // the selection handler tells them from sites.
        row->data[0] = simGuiItemData(description);
        row->data[1] = simGuiItemData(path);
        if (file == current) remembered = row;
    }
    return remembered;
}

int selectedInit(lua_State*) {
    simLog("Initialising flying site selection menu...");
    if (g_resources) {
        // Set before any loading, so that the row icons, the pan sign and the effect land in the
        // collection that accept destroys.
        g_resources->setCurrentCollection("selectionScreen");
        g_resources->loadResource(g_zarnApplication, "GUI/icons", "icon_pan.bmp", "noMipmaps | managedResourcePool", false, true, 0);
        g_resources->loadResource(g_zarnApplication, "effects", "sceneryPreview.fx", "tech_sceneryPreview", false, true, 0);
    }
    // The preview's clock starts here, so the first automatic turn does not count time from before
    // the screen opened.
    zarnSceneryPreview::turningClock().reset();
    zarnSceneryPreview::turningClock().start();
    std::vector<std::string> official, user;
    simResources::listFolder("environments", "vxf", official, true, 0);
    simResources::listFolder("Flying sites", "vxf", user, true, 1);
    if (simGuiTreeViewBox* t = tree()) {
        simGuiTreeViewBoxItem* remembered = nullptr;
        if (!official.empty()) {
            simGuiTreeViewBoxItem* parent = t->root;
            // The "Official" group appears only if there are user sites to set it apart from;
            // otherwise the official rows hang directly from the root.
            if (!user.empty()) parent = t->root->addChild(new simGuiTreeViewBoxItem("Official", nullptr, false, t));
            if (auto* row = addSites(*t, parent, "environments", 0, official)) remembered = row;
        }
        if (!user.empty()) {
            auto* parent = t->root->addChild(new simGuiTreeViewBoxItem("User-created", nullptr, false, t));
            // This runs second, so when both folders hold the remembered file name, the user's
            // copy is the one selected.
            if (auto* row = addSites(*t, parent, "Flying sites", 1, user)) remembered = row;
        }
        if (remembered) t->setSelectedItem(remembered, true, true);
    }
    if (g_resources) g_resources->setCurrentCollection("");
    simLog("done\n");
    return 0;
}

int selected(lua_State*) {
    // The preview lets go of the old names before their collection is destroyed, and it stays that
    // way if the new selection is not a site.
    zarnSceneryPreview::select("", "");
    if (g_resources) {
        g_resources->destroyCollection("selectionScreen_sceneryPreview");
        g_resources->setCurrentCollection("selectionScreen_sceneryPreview");
    }
    // Nothing between this call and endLoading returns early, so the two stay paired.
    if (g_application) g_application->beginLoading(10, false, "");
    simGuiTreeViewBox* t = tree();
    simGuiTreeViewBoxItem* row = t ? t->getSelectedItem(true, true) : nullptr;
    if (row && row->getChildCount() == 0 && !row->data[1].text.empty()) {
        const std::string path = row->data[1].text;
        // The path "sites/field.vxf" gives "sites/fieldcubemap.dds". It is loaded by its full
        // path, but the preview looks it up by file name alone, as "fieldcubemap.dds".
        const std::string cubeMap = withoutExtension(path) + "cubemap.dds";
        if (g_resources) g_resources->loadResource(g_zarnApplication, "", cubeMap, "cubemap | managedResourcePool", false, true, 3);
        // The icon needs no loading here, since init has already loaded it for the tree row.
        zarnSceneryPreview::select(utils::getFileName(cubeMap), withoutExtension(utils::getFileName(path)) + "icon.dds");
        if (auto* box = g_guiManager ? dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("text_sceneryDescription")) : nullptr) {
            box->clear();
            const simColour black;  // opaque black
            // The site file's own name and description, shown as they stand.
            box->addLineAsText(simGuiTextLine(row->text, g_guiManager->getFont("simGuiFontId_medium"), black));
            box->addLineAsText(simGuiTextLine(row->data[0].text, box->getFont(), black));
        }
    }
    if (g_application) g_application->endLoading();
    if (g_resources) g_resources->setCurrentCollection("");
    return 0;
}

// The selected site's panorama, turning, with the pan sign in its corner.
int renderPreview(lua_State* L) {
    simScriptArguments args(L);
    if (simGuiElement* e = g_guiManager ? g_guiManager->getElement(args.getString(0)) : nullptr) zarnSceneryPreview::render(*e);
    return 0;
}

int accept(lua_State*) {
    std::string name = "None";
    simGuiTreeViewBox* t = tree();
    // The name is copied out before the collections are destroyed below. It stays "None" when no
    // row is selected.
    if (simGuiTreeViewBoxItem* row = t ? t->getSelectedItem(true, true) : nullptr)
        name = withoutExtension(utils::getFileName(row->data[1].text));
    if (g_resources) {
        g_resources->destroyCollection("selectionScreen_sceneryPreview");
        g_resources->destroyCollection("selectionScreen");
    }
    zarnOptions* o = g_zarnOptions;
    // Choosing the site already in the options just closes the screen, without a reload and with
    // the start angles kept.
    if (!o || name == o->default_flyingSite) return 0;
    const bool client = g_zarnServices.isSessionClient && g_zarnServices.isSessionClient();
    const int slot = client && g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1;
    // Only a session client in slot 0 sends a request. In every other case the site is loaded
    // here, including a client whose slot cannot be asked for, as that gives -1.
    if (client && slot == 0) {
        const int mode = g_zarnApplication ? g_zarnApplication->getCompetitionMode() : 0;
        const std::vector<uint8_t> message = sessionUpdateMessage(name, mode);
        if (message.empty()) {
            // A cut name would ask the host for another site.
            if (g_zarnApplication)
                g_zarnApplication->addMessage(simMessageLogEntry("The flying site's name is too long to send to the session.", 0));
            return 0;
        }
        if (g_zarnApplication) g_zarnApplication->sendMessage(message);
    } else if (g_zarnApplication) {
        g_zarnApplication->loadFlyingSite(name, true);
    }
    // Reached after a load or a request, but not after a name that was too long, so a refused
    // change keeps the start angles.
    for (zarnStartPosition& start : o->default_modelStart) start.angle1 = start.angle2 = 0;
    // The cache collects at every update from now on instead of waiting for its interval: the
    // old site's resources go at the update that deletes the site itself.
    if (g_resources) g_resources->setCollectEveryUpdate();
    return 0;
}

const simScriptFunction table[] = {
    {"func_selectScenery_selected_init", &selectedInit, 0},
    {"func_selectScenery_selected", &selected, 0},
    {"func_selectScenery_accept", &accept, 0},
    {"func_renderSceneryPreview", &renderPreview, 1},
};

}  // namespace

bool parseSiteHeader(const std::string& bytes, std::string& name, std::string& description) {
    vxSiteFileReader reader(bytes);
    std::string magic;
    // The magic text is checked first, so a foreign file is rejected before its bytes are taken
    // for a name. A false result can still leave the name filled in, if only the description fails
    // to read.
    if (!reader.readText(magic, magicField) || magic != vxFlyingSite::magic) return false;
    return reader.skip(4) && reader.readText(name, nameField) && reader.readText(description, nameField);
}

bool readSiteFileHeader(const std::string& folder, int searchBase, const std::string& file, std::string& name,
                        std::string& description, std::string& path) {
    path = simResources::findFile(folder, file, searchBase);
    if (path == "NULL") return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes(headerSize, '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(headerSize));
    // Cut to what was really read. Otherwise a short file would be padded with zeros up to the
    // full header and could pass as a complete one.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return parseSiteHeader(bytes, name, description);
}

std::vector<uint8_t> sessionUpdateMessage(const std::string& site, int competitionMode) {
    // The name starts at byte 1 and the mode at byte 68, leaving 67 bytes between them. A limit of
    // 66 keeps at least one zero after the name: with 66 characters it fills bytes 1 to 66 and
    // byte 67 ends it.
    if (site.size() > 66) return {};
    std::vector<uint8_t> message(72, 0);
    message[0] = 92;
    std::memcpy(&message[1], site.data(), site.size());
    const int32_t mode = competitionMode;
    // Copied as four bytes in the machine's own byte order, filling bytes 68 to 71, the end of the
    // message.
    std::memcpy(&message[68], &mode, 4);
    return message;
}

std::vector<simScriptFunction> screenFunctions() { return {std::begin(table), std::end(table)}; }

}  // namespace zarnSceneryScreen
