#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

// A program folder and a user folder inside one temporary folder, with the download folder, and
// a record of every file and folder below the temporary folder to show what a run changed.
struct installerSandbox {
    testSupport::tempFolder temp;
    std::string program = temp.path() + "/program/";
    std::string settings = temp.path() + "/settings";
    std::string user = settings + "/CorvaneSim";
    std::string downloads = user + "/Downloaded updates";

    installerSandbox() {
        platformFiles::createFolder(program);
        platformFiles::createFolder(downloads);
        platformFiles::createFolder(user + "/Settings");
        testSupport::writeFile(program + "CorvaneSim.txt", "original program file");
        testSupport::writeFile(user + "/Settings/options.sim", "original options");
    }

    void putPackage(const std::string& name, const std::string& bytes) const {
        testSupport::writeFile(downloads + "/" + name, bytes);
    }

    // Every entry below the temporary folder except the download folder: path -> content
    // (folders as "<folder>").
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(temp.path());
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            std::string path = it->path().string();
            if (path.compare(0, downloads.size(), downloads) == 0) continue;
            std::string key = path.substr(temp.path().size());
            out[key] = it->is_directory() ? std::string("<folder>") : testSupport::readFile(path);
        }
        return out;
    }
};
