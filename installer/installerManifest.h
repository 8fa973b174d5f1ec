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
// Every non-empty line of a manifest's text (an LF ends a line; a last line without LF counts).
std::vector<ManifestEntry> parseManifest(const std::string& text);
// Reads a manifest file with parseManifest. False when the file cannot be read.
bool loadManifest(const std::string& path, std::vector<ManifestEntry>& out);
// The installed-updates list's text with a line for each entry appended (after a line end when
// the text does not end in one).
std::string appendLines(std::string text, const std::vector<ManifestEntry>& entries);
// The line written for an entry: "name;date;size;\n".
std::string formatLine(const ManifestEntry& entry);

// A package name from a manifest names one file of the download folder: not empty, no '/',
// '\', control bytes, and neither "." nor "..".
bool isPlainFileName(const std::string& name);

}  // namespace installerManifest
