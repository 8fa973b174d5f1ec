#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/updates/vxGui_updates.h"
#include "app/updates/vxUpdatePackageCheck.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "tests/app/core/headlessSimulator.h"
#include "platform/files/platformFiles.h"
#include "tests/support/httpTestServer.h"
#include "tests/support/testCertificates.h"

// The simulator headless with the updates installed, its update server the loopback test
// server, and short time-outs. The listing and packages are routes of the server.
struct updatesProgram {
    struct package {
        std::string name;         // below /files/
        std::string body;
        std::string listingLine;  // without SHA256 and line end
        bool listHash = true;     // SHA256=<the body's hash> is added to the line
        std::string listedHash;   // another hash to list instead
    };

    // secure: the server speaks https with a certificate of the test's own authority, which the
    // program is given to check it against.
    explicit updatesProgram(bool secure = false)
        : server(secure ? certificates(root) + "/server.pem" : std::string(),
                 secure ? root.path() + "/certificates/server-key.pem" : std::string()) {
        if (secure) vxGui_updates::certificateAuthorities = root.path() + "/certificates/ca.pem";
        saved = g_zarnServices;
        installUpdateServices();
        vxGui_updates::connectTimeoutSeconds = 2;
        vxGui_updates::stallTimeoutSeconds = 1;
    }
    ~updatesProgram() {
        sim.reset();
        g_zarnServices = saved;
        vxGui_updates::connectTimeoutSeconds = 10;
        vxGui_updates::stallTimeoutSeconds = 15;
        vxGui_updates::listingDeadlineSeconds = 30;
        vxGui_updates::minimumRateKBPerSecond = 4;
        vxGui_updates::certificateAuthorities.clear();
    }

    // Writes the authority and the server's certificate and key into the folder "certificates".
    static std::string certificates(const testSupport::tempFolder& root) {
        const std::string folder = root.path() + "/certificates";
        platformFiles::createFolder(folder);
        EXPECT_TRUE(writeTestCertificates(folder));
        return folder;
    }

    // The listing of these packages (with the route of each) and the text lines after them.
    void serve(const std::vector<package>& packages, const std::string& extraLines = std::string()) {
        std::string listing;
        for (const package& p : packages) {
            listing += p.listingLine;
            if (p.listHash) listing += ";SHA256=" + (p.listedHash.empty() ? vxUpdatePackageCheck::sha256(p.body.data(), p.body.size()) : p.listedHash);
            listing += "\n";
            server.route("/files/" + p.name, {200, p.body});
        }
        server.route("/files/update_file_listing.crv", {200, listing + extraLines});
    }

    // Starts the program on a returning pilot's folder with the automatic check on or off, the
    // date of the last look and the installed-updates list given.
    void start(bool autoCheck, const std::string& lastDate, const std::string& installedList = std::string(),
               const std::string& serverAddress = std::string(), const std::string& programFolder = std::string()) {
        writeReturningPilotOptions(root.path() + "/CorvaneSim");
        std::string options = testSupport::readFile(user() + "Settings/options.sim");
        options += "\noptions.updates_serverAddress = \"" + (serverAddress.empty() ? server.address() : serverAddress) +
                   "\"\noptions.lastUpdateCheckDate = \"" + lastDate + "\"\n" +
                   "options.default_showHelperDialogs = { 1, 1, 1, " + (autoCheck ? "1" : "0") + " }\n";
        testSupport::writeFile(user() + "Settings/options.sim", options);
        if (!installedList.empty()) testSupport::writeFile(user() + "Settings/installedUpdates.crv", installedList);
        sim.reset(new headlessSimulator(headlessSimulator::restart{root.path(), programFolder}));
    }

    std::string user() const { return root.path() + "/CorvaneSim/"; }
    static simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }
    static void call(const std::string& function, const std::vector<std::string>& args = {}) {
        g_scriptManager->callGlobalFunction(function, args);
    }
    // Opens the updates screen from the main menu's entry.
    void openScreen() { call("func_menu_checkForUpdates", {"mainMenu", "gui_menu_system_checkForUpdates"}); }

    testSupport::tempFolder root;
    testSupport::httpTestServer server;
    std::unique_ptr<headlessSimulator> sim;
    zarnApplicationServices saved;
};

// A label drawn over the program that calls look() each time the program draws it: it counts
// the program's frames and looks at the world while the program runs its own loop.
struct drawWatcher : simGuiLabel {
    explicit drawWatcher(std::function<void()> onDraw = nullptr)
        : simGuiLabel("label_drawWatcher", 0, 0, 2, 2, "", "", "left"), look(std::move(onDraw)) {}
    void draw() override {
        ++drawn;
        if (look) look();
        simGuiLabel::draw();
    }
    // Made in the general collection, outside every dialog.
    static drawWatcher* add(std::function<void()> onDraw = nullptr) {
        simGuiElement* form = g_guiManager->currentDialogForm;
        const std::string collection = g_resources->getCurrentCollection();
        g_guiManager->currentDialogForm = nullptr;
        g_resources->setCurrentCollection("general");
        auto* w = new drawWatcher(std::move(onDraw));
        g_resources->setCurrentCollection(collection);
        g_guiManager->currentDialogForm = form;
        return w;
    }
    std::function<void()> look;
    int drawn = 0;
};

inline size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
