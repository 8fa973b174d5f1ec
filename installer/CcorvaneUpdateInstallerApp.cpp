/*
 * Turns the installer's command line into the folders and process id that the rest of the program
 * uses, and launches the simulator again at the end. parseCommandLine fills the fields that
 * simulatorPath and startSimulator read, so it has to run first. The user folder is worked out
 * only after every argument has been accepted.
 */
#include "installer/CcorvaneUpdateInstallerApp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/platformFiles.h"
#include "platform/shell/platformShell.h"

std::string CcorvaneUpdateInstallerApp::getProgramFolder(const std::string& programPath) {
    std::string path = programPath;
    // Only the leading quote needs removing: a closing one stands behind the last separator and is
    // cut off with the file name.
    if (!path.empty() && path[0] == '"') path.erase(0, 1);
    size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder + "/";
}

bool CcorvaneUpdateInstallerApp::parseCommandLine(const std::vector<std::string>& arguments,
                                                  const std::string& executablePath, std::string& error) {
    programFolder = getProgramFolder(executablePath);
    settingsPath.clear();
    settingsPathGiven = false;
    simulatorProcess = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Tested before either ++i below, so an option at the end of the line cannot read past the
        // arguments.
        if ((a == "-SETTINGSPATH" || a == "-PID") && i + 1 >= arguments.size()) {
            error = a + " needs a value";
            return false;
        }
        if (a == "-SETTINGSPATH") {
            settingsPath = arguments[++i];
            settingsPathGiven = true;
        } else if (a == "-PID") {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success.
            errno = 0;
            long id = std::strtol(value.c_str(), &end, 10);
            // An empty value leaves *end at zero, so it needs its own test; "12x" stops at the x,
            // and the cast comparison rejects numbers too large for pid_t.
            if (value.empty() || *end || errno || id <= 0 || id != static_cast<pid_t>(id)) {
                error = "-PID needs a process id, not \"" + value + "\"";
                return false;
            }
            simulatorProcess = static_cast<pid_t>(id);
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    userFolder = platformFiles::userFolder(settingsPathGiven ? settingsPath.c_str() : nullptr);
    return true;
}

bool CcorvaneUpdateInstallerApp::startSimulator(std::string& error, pid_t* startedProcess) const {
    if (programFolder.empty() || programFolder[0] != '/') {
        error = "the program folder \"" + programFolder + "\" is not an absolute path";
        return false;
    }
    std::vector<std::string> args;
    // The process id is not handed on, because it named the simulator that was waited for.
    if (settingsPathGiven) {
        args.push_back("-SETTINGSPATH");
        args.push_back(settingsPath);
    }
    // Its own session, so that the simulator outlives the installer and its terminal.
    return platformShell::startProgram(simulatorPath(), args, error, startedProcess);
}
