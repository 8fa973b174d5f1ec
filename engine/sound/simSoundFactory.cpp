/*
 * Turns a library name into a sound back-end, routes ".wav" resources to it and lets the command
 * line override the name. The new object is neither returned nor stored here: the simSound
 * constructor puts it into g_sound and g_services.sound, and simLoadSoundeffect finds it there.
 * The override must be applied before the name reaches simCreateSoundSystem to have an effect.
 */
#include "engine/sound/simSoundFactory.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/sound/directSound/simSound_directSound.h"
#include "engine/sound/openal/simSound_openAL.h"
#include "engine/sound/xaudio/simSound_xaudio.h"

bool simCreateSoundSystem(const std::string& library, platformWindow* window) {
    if (library == "OpenAL") new simSound_openAL(window);
    else if (library == "DirectSound") new simSound_directSound(window);
    else if (library == "XAudio") new simSound_xaudio(window);
    else return false;
    // True means that the name was known, not that the device started: an XAudio back-end whose
    // engine fails stays registered with isOn() false.
    return true;
}

void simRegisterSoundLoaders() {
    // ".wav" resources become effects of the current back-end; with no sound system, none.
    simResources::registerLoader("wav", [](simResourceParent* parent, const std::string& path, const std::string& options) {
        simLoadSoundeffect(parent, path, options);
    });
}

bool simApplySoundCommandLine(std::string& soundLibrary) {
    if (!g_application) return false;
    for (const auto& argument : g_application->getCommandLine()) {
        if (argument.name == "-DIRECTSOUND") {
            simLog("Forcing DirectSound-mode...");
            soundLibrary = "DirectSound";
            return true;
        }
    }
    return false;
}
