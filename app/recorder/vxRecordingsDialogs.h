#pragma once
#include <string>

#include "app/recorder/vxRecordingFile.h"
#include "engine/core/simScriptFunction.h"

class simGuiTreeViewBox;
class simGuiTreeViewBoxItem;

// The recordings of the user's folder "Recordings" as the load and save dialogs list them, and
// the two dialogs' handlers.
namespace vxRecordingsDialogs {
// The header of the file at the full path; false (the header unchanged) when it does not open or
// its header cannot be read.
bool readRecordingHeaderAt(const std::string& path, vxRecordingHeader& header);
// The header and length in bytes of the named file below the user's folder ("Recordings/...")
// or the program's resources.
bool readRecordingFileInfo(const std::string& name, long& length, vxRecordingHeader& header, bool userFolder);
// The time of a recording as the tree shows it: minutes (hours dropped), seconds, hundredths.
std::string treeTime(float ms);
// "Size: %d KB" in whole kilobytes.
std::string sizeText(long bytes);
// The file name a save writes for the typed name: its characters filtered, then ".vxr".
std::string recordingFileName(const std::string& typed);
// The folder of the user's recordings, ending with "/".
std::string recordingsFolder();
// Fills the tree with one item per recording (sub-folder paths kept in data slot 0, the title in
// slot 1 when titles is set); answers the item whose name equals match (the last such).
simGuiTreeViewBoxItem* fillRecordingsTree(simGuiTreeViewBox* tree, bool titles, const std::string& match);
// func_loadRecording_* and func_saveRecording_*.
simScriptFunctionTable dialogFunctions();
}  // namespace vxRecordingsDialogs
