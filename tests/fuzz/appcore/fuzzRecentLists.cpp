// Any favourites and recent lists the options can hold: lines of tab-separated fields (shown
// text, folder flag, model, variant, colour scheme). The lists are kept within their limits,
// the recent sub-menus are filled with keys numbered by list position and labels that are cut
// and free of control characters, and stepping through the favourites stays on the list.
#include <cstddef>
#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/zarnQuickSelect.h"
#include "app/core/zarnRecentLists.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "platform/window/platformMessageBox.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

void checkLabels(const simGuiMenuBarItem& menu) {
    for (int i = 0; i < menu.getChildCount(); ++i) {
        const std::string& label = menu.getChild(i)->getText();
        if (label.size() > zarnRecentLists::labelLimit) __builtin_trap();
        for (char c : label)
            if (static_cast<unsigned char>(c) < 32) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sinkInstalled = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        return true;
    }();
    (void)sinkInstalled;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::list<zarnFavouriteModel> favourites;
    std::list<zarnModelSelection> models;
    std::list<std::string> sites;
    for (const std::string& line : split(bytes, '\n')) {
        std::vector<std::string> f = split(line, '\t');
        f.resize(5);
        zarnFavouriteModel favourite;
        favourite.text = f[0];
        favourite.folder = !f[1].empty() && f[1][0] == '1';
        favourite.selection = zarnModelSelection(f[2], f[3], f[4]);
        favourites.push_back(favourite);
        zarnRecentLists::noteModel(models, favourite.selection);
        zarnRecentLists::noteFlyingSite(sites, f[0]);
        if (models.size() > zarnRecentLists::modelLimit || sites.size() > zarnRecentLists::flyingSiteLimit)
            __builtin_trap();
    }
    simGuiMenuBarItem modelMenu("gui_menu_model_recent", "Recent", nullptr, false, "", 0);
    simGuiMenuBarItem siteMenu("gui_menu_flyingSite_recent", "Recent", nullptr, false, "", 0);
    zarnRecentLists::fillModelMenu(&modelMenu, models);
    zarnRecentLists::fillFlyingSiteMenu(&siteMenu, sites);
    if (modelMenu.getChildCount() < 1 || siteMenu.getChildCount() < 1) __builtin_trap();
    checkLabels(modelMenu);
    checkLabels(siteMenu);
    // Unchecked lists straight from a file may be longer than the limits: the menus are not.
    std::list<std::string> unchecked(sites.begin(), sites.end());
    for (const zarnFavouriteModel& f : favourites) unchecked.push_back(f.text);
    zarnRecentLists::fillFlyingSiteMenu(&siteMenu, unchecked);
    if (siteMenu.getChildCount() > static_cast<int>(zarnRecentLists::flyingSiteLimit)) __builtin_trap();
    checkLabels(siteMenu);

    const int n = static_cast<int>(favourites.size());
    int p = zarnQuickSelect::indexOf(favourites, favourites.empty() ? zarnModelSelection() : favourites.back().selection);
    for (int step = 0; step < 3 && n > 0; ++step) {
        p = zarnQuickSelect::stepFrom(favourites, p);
        if (p < 0 || p >= n || !zarnQuickSelect::at(favourites, p)) __builtin_trap();
    }
    return 0;
}
