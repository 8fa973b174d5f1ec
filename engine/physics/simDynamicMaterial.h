#pragma once

// The surface values of a collision shape or a site surface, combined pairwise by the contact
// code. Every material made while the world exists is registered with it.
class simDynamicMaterial {
public:
    // A negative mu or mu2 becomes 0 (also in the caller's pair); bounce and roughness are
    // clamped to 0..1; negative softness values become 0.
    simDynamicMaterial(float friction[2], float bounce, float softCFM, float softERP, float roughness);
    virtual ~simDynamicMaterial();

    // Changes the six values; a value of -99 keeps the current one.
    void alter(float mu, float mu2, float bounce, float softCFM, float softERP, float roughness);

    float mu = 0;
    float mu2 = 0;
    float waterResistancex = 0;
    float waterResistancey = 0;
    float bounce = 0;
    float roughness = 0;
    float depthOffset = 0;
    float softCFM = 0;
    float softERP = 0;
    float bouyancy = 1.0f;
    bool isWater = false;
    bool isBouyant = false;

private:
    bool registered = false;
};
