#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Files, folders and the user's known folders. Paths may use "/" or "\"; a "\" is read as "/".
namespace platformFiles {

// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else ~.
std::string documentsFolder();
// The user's local application-data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string localDataFolder();
// The folder that holds the simulator's user folder: the text given with "-SETTINGSPATH" when
// that switch was given (settingsPathValue not null), else the documents folder. The simulator
// and the update installer both resolve it here, so they always agree on the user folder.
std::string settingsRootFolder(const char* settingsPathValue);
// The simulator's user folder inside a settings root: root + "/CorvaneSim" (no final '/').
std::string userFolderOf(const std::string& settingsRoot);
std::string userFolder(const char* settingsPathValue);
// The full path of the running program file.
std::string executablePath();

std::string normalise(const std::string& path);
// The folder's absolute path with links and "." and ".." resolved, when it exists; otherwise the
// path normalised, without a final '/'.
std::string canonicalFolder(const std::string& path);

bool createFolder(const std::string& path);  // with every missing parent
bool folderExists(const std::string& path);
bool fileExists(const std::string& path);    // can be opened for reading
bool deleteFile(const std::string& path);
bool removeEmptyFolder(const std::string& path);
bool copyFile(const std::string& from, const std::string& to);  // replaces the target
bool changeFolder(const std::string& path);

struct entry {
    std::string name;
    bool folder = false;  // a folder, or a link to one
    bool link = false;    // a symbolic link (to a file, a folder or nothing)
};
// Lists the folder's entries whose names match a wildcard pattern ("*", "*.geo", "a?c"),
// "." and ".." excluded, sorted by name. False when the folder cannot be listed. Whatever walks
// a folder to delete or write into it removes a link and never enters it.
bool listFolder(const std::string& folder, const std::string& pattern, std::vector<entry>& out);
bool wildcardMatch(const std::string& pattern, const std::string& name);
// The time of the last change to a file or folder (for a folder: an entry added, removed or
// renamed) and the present time, both in nanoseconds on the file system's clock. False when the
// path cannot be read.
bool lastChange(const std::string& path, int64_t& changed, int64_t& now);

// Whole-file reads and writes. writeFileAtomically writes a temporary file beside the target
// and renames it over the target, so a failed write never leaves a half-written file.
bool readFile(const std::string& path, std::string& out);
// The file's bytes, or nothing (out empty) when there is no file at the path. False when
// something is there that cannot be read (a folder, a file without read permission, a link that
// leads round in a circle): a writer that adds to the file must not then replace it.
bool readFileIfPresent(const std::string& path, std::string& out);
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// The same, the new file created with the given permission bits (0600: only the user).
bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode);
// Sets a file's permission bits; false when it cannot.
bool setPermissions(const std::string& path, unsigned mode);

}  // namespace platformFiles
