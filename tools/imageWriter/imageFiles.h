#pragma once
#include <string>

// Image files and atomic writes for the content generators.
namespace imageFiles {

// A bottom-up 32-bit BMP of B, G, R, A pixels given top row first.
std::string bmp32(int width, int height, const std::string& bgraTopFirst);
// An uncompressed 32-bit TGA (top-left origin, 8 alpha bits) of a square image of B, G, R, A
// pixels given top row first.
std::string tga32(int size, const std::string& bgraTopFirst);
// Writes the bytes to "<path>.tmp" and renames that over the path; false when either step fails.
bool writeAtomically(const std::string& path, const std::string& bytes);

}  // namespace imageFiles
