#pragma once
#include <string>

// Start-up wiring of the sound system: the engine's factory for the back-end that the option
// default_soundLibrary names, and the "-DIRECTSOUND" switch applied when the options load.

// Fills g_engineFactories.createSound: "OpenAL", "DirectSound" and "XAudio" (compared exactly)
// create that back-end; any other name creates nothing. Registers the resource cache's loader
// of ".wav" files.
void simInstallSoundFactory();

// Creates the back-end named by library; false when the name is none of the three.
bool simCreateSoundSystem(const std::string& library, void* window);

// When the application's command line holds "-DIRECTSOUND": logs "Forcing DirectSound-mode..."
// and sets soundLibrary to "DirectSound". Returns whether it did.
bool simApplySoundCommandLine(std::string& soundLibrary);
