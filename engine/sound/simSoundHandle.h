#pragma once

class simSoundeffectInstance;

// A caller's weak reference to a playing instance. The instance writes itself into the handle
// when it starts and clears it when it ends; a handle that goes away first detaches itself,
// so an instance never writes through a handle whose owner is gone. Handing the same handle
// to a second play moves it to the new instance (the old one keeps playing, unreferenced).
class simSoundHandle {
public:
    simSoundHandle() = default;
    ~simSoundHandle();
    simSoundHandle(const simSoundHandle&) = delete;
    simSoundHandle& operator=(const simSoundHandle&) = delete;

    simSoundeffectInstance* get() const { return instance; }
    simSoundeffectInstance* operator->() const { return instance; }
    explicit operator bool() const { return instance != nullptr; }
    // Forgets the instance without touching it.
    void reset() { attach(nullptr); }

private:
    friend class simSoundeffectInstance;
    void attach(simSoundeffectInstance* newInstance);

    simSoundeffectInstance* instance = nullptr;
};
