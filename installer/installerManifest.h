#pragma once
#include <string>
#include <vector>

// One line of the download manifest or of the installed-updates list: the package's file name,
// its date and its size, kept as the texts they are.
struct ManifestEntry {
    std::string fileName;
    std::string date;
    std::string size;
};

// Reading and writing the manifest's line format ("name;date;size;", one package a line).
namespace installerManifest {

// Up to three fields, each closed by ';', in the order file name, date, size; text after the
// last ';' is ignored, so a field without its ';' stays empty.
ManifestEntry splitManifestLine(const std::string& line);
// Reads every non-empty line (an LF ends a line; a last line without LF counts). False when
// the file cannot be read.
bool loadManifest(const std::string& path, std::vector<ManifestEntry>& out);
// The line written for an entry: "name;date;size;\n".
std::string formatLine(const ManifestEntry& entry);

// A package name from a manifest names one file of the download folder: not empty, no '/',
// '\', control bytes, and neither "." nor "..".
bool isPlainFileName(const std::string& name);

}  // namespace installerManifest
