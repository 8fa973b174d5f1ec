/*
 * Gives GUI tests access to Lua globals, and supplies resource files and PNG images made in
 * memory, so tests need no picture files of their own.
 */
#include "guiTestFixture.h"

#include <lua.hpp>
#include <stb_image_write.h>

#include "platform/files/platformFiles.h"

namespace guiTest {

double fixture::number(const std::string& global) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, global.c_str());
    // A global that is unset or not numeric reads as 0, so an expected 0 does not prove that the
    // script set it.
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

std::string fixture::text(const std::string& global) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, global.c_str());
    // The pointer belongs to Lua, so the text is copied before the pop.
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "";
    lua_pop(L, 1);
    return out;
}

void writeResource(fixture& f, const std::string& relativePath, const std::string& bytes) {
    std::string path = f.programFolder + "/resources/" + relativePath;
    size_t slash = path.find_last_of('/');
    platformFiles::createFolder(path.substr(0, slash));
    testSupport::writeFile(path, bytes);
}

namespace {
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string solidPng(int w, int h, uint32_t rgba) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Red sits in the top byte: 0xFF000080 is half-transparent red.
        pixels[i] = (rgba >> 24) & 0xFF;
        pixels[i + 1] = (rgba >> 16) & 0xFF;
        pixels[i + 2] = (rgba >> 8) & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

}  // namespace guiTest
