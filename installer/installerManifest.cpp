/*
 * Converts between the text of a manifest and a list of entries, one character at a time and
 * without checking what the fields contain. parseManifest cuts the text into lines for
 * splitManifestLine, and appendLines writes entries back through formatLine in the same layout.
 */
#include "installer/installerManifest.h"

#include "platform/files/platformFiles.h"

namespace installerManifest {

ManifestEntry splitManifestLine(const std::string& line) {
    ManifestEntry entry;
    std::string* fields[3] = {&entry.fileName, &entry.date, &entry.size};
    std::string current;
    int field = 0;
    for (char c : line) {
        // Stops after the third field, which also keeps the index inside the array. With CR LF
        // line ends, the CR after the last ';' is dropped here.
        if (field == 3) break;
        if (c == ';') {
            *fields[field++] = current;
            current.clear();
        } else {
            current += c;
        }
    }
    return entry;
}

std::vector<ManifestEntry> parseManifest(const std::string& text) {
    std::vector<ManifestEntry> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty()) out.push_back(splitManifestLine(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(splitManifestLine(line));
    return out;
}

bool loadManifest(const std::string& path, std::vector<ManifestEntry>& out) {
    std::string bytes;
    // The caller's list is replaced only after a successful read; an empty file succeeds with an
    // empty list.
    if (!platformFiles::readFile(path, bytes)) return false;
    out = parseManifest(bytes);
    return true;
}

std::string appendLines(std::string text, const std::vector<ManifestEntry>& entries) {
    // Without this, the first new entry would run on from an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (const ManifestEntry& e : entries) text += formatLine(e);
    return text;
}

std::string formatLine(const ManifestEntry& entry) {
    // The closing ';' matters, since splitManifestLine drops a field that lacks it.
    return entry.fileName + ";" + entry.date + ";" + entry.size + ";\n";
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned, because with a signed char the bytes of UTF-8 letters would be negative and fail
    // the control-byte test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace installerManifest
