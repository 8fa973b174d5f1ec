#pragma once
#include <string>

// One package of the update listing, read from one line of KEY=VALUE fields separated by ';'.
struct vxUpdateEntry {
    vxUpdateEntry() = default;
    explicit vxUpdateEntry(const std::string& line);
    // Applies one KEY=VALUE field (a field without '=' is both key and value).
    void parseField(const std::string& field);

    int updateClass = 4;  // 0 program, 1 model, 2 flying site, 3 extra, 4 none given
    std::string fileName;     // relative to "/files/" on the server
    std::string description;
    std::string date;         // dd/mm/yy
    int size = 0;             // KB, as the listing gives it
    std::string sha256;       // the package's SHA-256, 64 hex digits
    bool sizeOutOfRange = false;  // the SIZE text held a number outside 0..maximumSizeKB
    bool installed = false;
    bool selected = true;
    bool ignored = false;

    // The largest SIZE accepted: 4 GB.
    static constexpr long long maximumSizeKB = 4LL * 1024 * 1024;
};

// One line of the installed-updates list: file name, date and size, each closed by ';'.
struct vxInstalledUpdate {
    vxInstalledUpdate() = default;
    explicit vxInstalledUpdate(const std::string& line);
    std::string fileName;
    std::string date;
    std::string size;
};
