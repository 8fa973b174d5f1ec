#pragma once
#include <string>

// The integrity check of a downloaded package: its SHA-256 against the listing's.
namespace vxUpdatePackageCheck {

// 64 hex digits (either case).
bool isSha256Text(const std::string& text);
// The SHA-256 of a file as 64 lower-case hex digits; false when the file cannot be read.
bool fileSha256(const std::string& path, std::string& hex);
// The SHA-256 of bytes as 64 lower-case hex digits.
std::string sha256(const void* bytes, size_t count);
// Two hex texts of a hash are the same (case is not significant).
bool sameSha256(const std::string& a, const std::string& b);

}  // namespace vxUpdatePackageCheck
