#include "tests/support/testSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testSupport {

tempFolder::tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvaneTestXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    folder = made ? made : pattern;
}

tempFolder::~tempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

messageBoxRecorder::messageBoxRecorder() {
    platformMessageBox::installSink([this](const platformMessageBox::request& r) {
        shown.push_back(r);
        return platformMessageBox::defaultResult(r);
    });
}

messageBoxRecorder::~messageBoxRecorder() { platformMessageBox::installSink(nullptr); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace testSupport
