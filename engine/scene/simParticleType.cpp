#include "engine/scene/simParticleType.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/files/platformFiles.h"
#include "platform/random/platformRandom.h"

namespace {

// The words of a ".prt" text, separated by white space, read one at a time.
class wordReader {
public:
    explicit wordReader(const std::string& text) : text(text) {}
    // False at the end of the text.
    bool next(std::string& word) {
        if (!peek(word)) return false;
        at = peekEnd;
        return true;
    }
    bool peek(std::string& word) {
        size_t i = at;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) return false;
        size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        word.assign(text, i, end - i);
        peekEnd = end;
        return true;
    }
    // Reads the next word as a number (C locale, the leading part as strtod reads it); false
    // and nothing read when the next word is not a number. A number that is not finite is
    // read (so the reader moves on) but answers false in valid.
    bool number(float& value, bool& valid) {
        std::string word;
        if (!peek(word)) return false;
        const char* begin = word.c_str();
        char* end = nullptr;
        double d = std::strtod(begin, &end);
        if (end == begin) return false;
        at = peekEnd;
        valid = std::isfinite(d) && std::fabs(d) <= 3.0e38;
        value = valid ? static_cast<float>(d) : 0.0f;
        return true;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    const std::string& text;
    size_t at = 0;
    size_t peekEnd = 0;
};

int randomOffset() { return platformRandom::next() % 51 - 25; }

float clampChannel(float v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

simParticleType::simParticleType(simResourceParent* p, const std::string& filePath, const std::string& opts)
    : simResource(p, filePath, opts) {
    std::string bytes;
    if (!filePath.empty() && platformFiles::readFile(filePath, bytes)) readFromText(bytes);
}

simParticleType::~simParticleType() { simLog("releasing [particle-type] resource -> " + name + "...\n"); }

simTexture* simParticleType::_loadTexture(const std::string& textureName, const char* options) {
    if (!g_resources) return nullptr;
    g_resources->loadResource(this, "textures", textureName, options, false, true, 0);
    return dynamic_cast<simTexture*>(g_resources->getResource(textureName, false));
}

void simParticleType::_reportValue(const std::string& keyword) {
    simLog("ERROR (simParticleType): " + name + " - " + keyword + " has a missing or invalid value\n");
}

void simParticleType::readFromText(const std::string& text) {
    wordReader in(text);
    std::string word;
    // Reads count numbers after a keyword; false (reported) when one is missing or invalid.
    auto numbers = [&](const std::string& keyword, float* out, int count) {
        bool allValid = true;
        for (int i = 0; i < count; ++i) {
            bool valid = true;
            if (!in.number(out[i], valid)) {
                _reportValue(keyword);
                return false;
            }
            allValid = allValid && valid;
        }
        if (!allValid) _reportValue(keyword);
        return allValid;
    };
    auto nameAfter = [&](const std::string& keyword, std::string& out) {
        if (in.next(out) && out != "<END_OF_FILE>") return true;
        _reportValue(keyword);
        return false;
    };
    while (in.next(word)) {
        if (word == "<END_OF_FILE>") break;
        std::string value;
        float v[6];
        if (word == "TEXTURE" || word == "ALTERNATETEXTURE") {
            if (!nameAfter(word, value)) break;
            if (value == "NULL") continue;
            if (simTexture* t = _loadTexture(value, "noMipmaps"))
                (word == "TEXTURE" ? textures : alternateTextures).push_back(t);
        } else if (word == "SHADER") {
            if (!nameAfter(word, value)) break;
            if (value != "NULL" && g_resources)
                effect = dynamic_cast<simShaderEffect*>(g_resources->getResource(value, false));
        } else if (word == "GEOMETRY") {
            if (!nameAfter(word, value)) break;
            if (value == "NULL" || !g_resources) continue;
            if (g_resources->loadResource(this, "geometry", value, "std_geometry", false, true, 0))
                geometry = dynamic_cast<simGeometry*>(g_resources->getResource(value, false));
        } else if (word == "ADDFRAME") {
            if (!numbers(word, v, 6)) continue;
            simParticleFrame f;
            f.time = v[0] * 1000.0f;
            // Seconds too large for milliseconds would give a keyframe that never comes.
            if (!std::isfinite(f.time)) {
                _reportValue(word);
                continue;
            }
            f.size = v[1];
            // Each colour gets its own offset once, when the type is read, so that the
            // particles of one loaded type share their colours.
            f.alpha = clampChannel(v[2] + static_cast<float>(randomOffset()));
            f.red = clampChannel(v[3] + static_cast<float>(randomOffset()));
            f.green = clampChannel(v[4] + static_cast<float>(randomOffset()));
            f.blue = clampChannel(v[5] + static_cast<float>(randomOffset()));
            frames.push_back(f);
        } else if (word == "RANDOMTIMING") {
            if (!numbers(word, v, 1)) continue;
            // A negative spread would make the lifetime's random draw divide by zero or less.
            if (v[0] < 0) {
                _reportValue(word);
                continue;
            }
            randomTiming = v[0];
        } else if (word == "GRAVITY") {
            gravity = true;
        } else if (word == "GLOW") {
            glow = true;
        } else if (word == "PLANAR") {
            planar = true;
        } else if (word == "MOTIONBLUR") {
            motionBlur = true;
        } else if (word == "LOOP") {
            loop = true;
        } else if (word == "SPIN") {
            spin = true;
        } else if (word == "TRAIL") {
            if (!nameAfter(word, value)) break;
            trail = true;
            trailTexture = _loadTexture(value, "std_texture | managedResourcePool");
            if (!trailTexture) reportSeriousError("simParticleType--trailTexture not found(" + value + ")");
        } else if (word == "TRAILWIDTH") {
            if (numbers(word, v, 1)) trailWidth = v[0];
        } else if (word == "TRAILFADE") {
            if (numbers(word, v, 1)) trailFade = v[0];
        } else if (word == "TRAILREFRESH") {
            if (numbers(word, v, 1)) trailRefresh = v[0];
        } else if (word == "DECCELERATION") {
            if (numbers(word, v, 1)) deceleration = v[0];
        }
    }
}

simTexture* simParticleType::getTexture(int index) const {
    if (index < 0 || index >= static_cast<int>(textures.size())) return nullptr;
    if (index < static_cast<int>(alternateTextures.size()) && platformRandom::next() % 11 < 5)
        return alternateTextures[index];
    return textures[index];
}
