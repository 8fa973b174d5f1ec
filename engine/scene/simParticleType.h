#pragma once
#include <string>
#include <vector>

#include "engine/core/simResource.h"

class simGeometry;
class simShaderEffect;
class simTexture;

// One colour-and-size key of a particle's life: time in milliseconds, size, and the four
// colour channels 0..255.
struct simParticleFrame {
    float time = 0;
    float size = 0;
    float alpha = 0, red = 0, green = 0, blue = 0;
};

// A kind of particle read from a ".prt" text file: its textures (and alternates), an optional
// effect and geometry, the colour and size keyframes over a particle's life and its flags.
// The trail settings, spin and deceleration are kept for other users; the particle pass does
// not draw trails.
class simParticleType : public simResource {
public:
    simParticleType(simResourceParent* parent, const std::string& path, const std::string& options);
    ~simParticleType() override;
    std::string getTypeName() const override { return "simParticleType"; }

    // Reads the keywords of a ".prt" text up to "<END_OF_FILE>" or the end of the text.
    // Unknown words are skipped; a keyword whose value is missing or not a finite number (or
    // a negative RANDOMTIMING) is logged and leaves its default. The constructor calls it with
    // the file's bytes; an unreadable file leaves every default.
    void readFromText(const std::string& text);

    // Null outside textures; the alternate texture of that index (when there is one) with
    // the chance 5 in 11, else the texture.
    simTexture* getTexture(int index) const;

    std::vector<simTexture*> textures;
    std::vector<simTexture*> alternateTextures;
    simGeometry* geometry = nullptr;
    simTexture* trailTexture = nullptr;
    simShaderEffect* effect = nullptr;
    std::vector<simParticleFrame> frames;
    bool spin = false, gravity = false, trail = false, loop = false, glow = false, motionBlur = false,
         planar = false;
    float randomTiming = 0;
    float trailWidth = 0.05f;
    float trailFade = 0.002f;
    float trailRefresh = 500;
    float deceleration = 0;

private:
    // Loads a texture named by the file and answers the cached texture (null when absent).
    simTexture* _loadTexture(const std::string& textureName, const char* options);
    void _reportValue(const std::string& keyword);
};
