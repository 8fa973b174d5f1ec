#pragma once
#include <cstdint>
#include <string>
#include <vector>

class simMaterial;
class simParticle;
class simParticleContainer;
class simParticleType;
class simShaderEffect;
class simStreamerContainer;
class simTexture;
class simVertexBuffer;

// The particle system's owner, created with the scene: the containers that group live
// particles by texture, effect and flags, the one shared vertex buffer, and the particle pass
// that writes six vertices per particle and draws each container with one call.
class simEffectsHeader {
public:
    simEffectsHeader();
    virtual ~simEffectsHeader();

    // Re-creates the particle buffer for n particles (none for 0), its corners written once.
    void setCapacity(int n);
    // No texture: the default container. Otherwise the first container of that texture,
    // effect, glow and motion blur (planar is not compared), or a new one.
    simParticleContainer* findContainer(simTexture* texture, simShaderEffect* effect, bool glow, bool motionBlur,
                                        bool planar);
    void getParticlesOfType(const simParticleType* type, std::vector<simParticle*>& out) const;
    // The particle pass, drawn at the start of the scene's sorted pass.
    void render();

    // The number of particles whose six vertices were written into a locked buffer (0 when the
    // particle's type has no keyframes); each gets the next slot from index.
    static bool writeParticle(simParticle& particle, bool planar, float fixedStepRate, void* vertices, int& index);

    int liveCount = 0;
    std::vector<simParticleContainer*> containers;  // owned; the first is the default container
    simVertexBuffer* vertexBuffer = nullptr;        // owned
    int capacity = 0;
    simMaterial* particleMaterial = nullptr;        // owned; not applied by the particle pass
    std::vector<simStreamerContainer*> streamerContainers;  // owned
    int streamerCapacity = 250;                     // kept for streamers; not read here

private:
    simShaderEffect* _standardEffect(const std::string& fileName, const char* technique);
    std::vector<simParticleContainer*> passContainers;  // the containers of a pass, kept from frame to frame
};
