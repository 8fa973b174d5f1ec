// siteWriter <description> <output.vxf>: builds a flying-site file from a site description.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/siteWriter/vxfSiteDescription.h"

// Returns 2 for a wrong argument count, 1 when reading, parsing or writing fails, and 0 once the
// output stands under its final name.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: siteWriter <description> <output.vxf>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "siteWriter: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string folder = argv[1];
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    // Files named by the description (the roughness image) lie beside the output.
    std::string outFolder = argv[2];
    // A bare name such as "a.vxf" has no slash and gives ".", while "sites/a.vxf" gives "sites".
    slash = outFolder.find_last_of('/');
    outFolder = slash == std::string::npos ? "." : outFolder.substr(0, slash);

    vxfWriter::site site;
    std::string error;
    if (!vxfWriter::parseDescription(text, outFolder, site, error)) {
        std::fprintf(stderr, "siteWriter: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string bytes = vxfWriter::encode(site);
    // The bytes go to a neighbouring name first, so a failed write leaves an output from an
    // earlier run as it was.
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        // The enclosing block ends this stream's life, which flushes and closes the file before
        // the rename below moves it.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size()))) {
            std::fprintf(stderr, "siteWriter: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "siteWriter: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
