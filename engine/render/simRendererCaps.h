#pragma once

class gfxInterface;

// What the device can do, read once at start-up and logged line by line.
class simRendererCaps {
public:
    void retrieve(gfxInterface* device);

    int hardwareLighting = 0;
    int maxLights = 0;
    bool mipmaps = false;
    bool doubleSidedStencil = false;
    int vertexShaderMajor = 0, vertexShaderMinor = 0;
    int pixelShaderMajor = 0, pixelShaderMinor = 0;
    bool antialiasing = false;
    int antialiasingQuality = 0;
    float maxTextureWidth = 0, maxTextureHeight = 0;
};
