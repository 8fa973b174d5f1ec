#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The installer program's set-up and end: where the program folder and the user folder are,
// which process is the simulator, and starting the simulator again when the dialog has ended.
//
// Command line: corvaneUpdateInstaller [-SETTINGSPATH <folder>] [-PID <simulator process id>]
// "-SETTINGSPATH" means what it means to the simulator (the folder that holds its user folder),
// and is handed on to the simulator when it is started again.
class CcorvaneUpdateInstallerApp {
public:
    // Reads the arguments (without the program name); the program folder is that of
    // executablePath. False with an error text for an argument it does not understand.
    bool parseCommandLine(const std::vector<std::string>& arguments, const std::string& executablePath,
                          std::string& error);

    // The folder of a program path, with every '\' turned into '/' and a final '/'; a leading
    // double quote is skipped. A path without a separator gives "/".
    static std::string getProgramFolder(const std::string& programPath);

    std::string simulatorPath() const { return programFolder + simulatorProgramName(); }
    static const char* simulatorProgramName() { return "CorvaneSim"; }

    // Starts the simulator by its absolute path, in a session of its own, with the settings
    // folder it was given. False with the reason when it could not be started.
    bool startSimulator(std::string& error, pid_t* startedProcess = nullptr) const;

    std::string programFolder;  // ends in '/'
    std::string settingsPath;   // the "-SETTINGSPATH" value
    bool settingsPathGiven = false;
    std::string userFolder;     // no final '/'
    pid_t simulatorProcess = 0;
};
