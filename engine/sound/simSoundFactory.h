#pragma once
#include <string>

class platformWindow;

// Start-up wiring of the sound system: creation of the back-end that the option
// default_soundLibrary names, the resource loader of ".wav" files, and the "-DIRECTSOUND"
// switch applied when the options load.

// Registers the resource cache's loader of ".wav" files.
void simRegisterSoundLoaders();

// Creates the back-end named by library: "OpenAL", "DirectSound" and "XAudio" (compared
// exactly); false (and nothing created) for any other name. The program's system factory calls it.
bool simCreateSoundSystem(const std::string& library, platformWindow* window);

// When the application's command line holds "-DIRECTSOUND": logs "Forcing DirectSound-mode..."
// and sets soundLibrary to "DirectSound". Returns whether it did.
bool simApplySoundCommandLine(std::string& soundLibrary);
