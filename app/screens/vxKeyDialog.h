#pragma once
#include <string>

#include "engine/core/simFunctionArguments.h"
#include "engine/core/simInputEventFunction.h"

// The small modal dialog that waits for a key press (the keys screen's and the profile
// editor's): a keyboard picture, the prompt and Cancel. Its key listener is an input-event
// function of the application that goes with the dialog: it belongs to the dialog's
// collection, and a listener that finds the dialog gone releases itself.
namespace vxKeyDialog {

// Builds "dialog_requestKey" in the collection (made current meanwhile; "general" afterwards):
// the prompt text, an empty line and the bold line; Cancel runs cancelSource.
void show(const std::string& collection, const std::string& boldLine, const std::string& cancelSource);
// Replaces the prompt's lines: the prompt text, an empty line and the bold line.
void setBoldLine(const std::string& boldLine);
// Registers the listener (one per callback) as a member of the dialog's collection, so that
// destroying the dialog releases it too.
void listen(simInputEventFunction::callbackType callback, const simFunctionArguments& arguments,
            const std::string& collection);
// Releases the listener of that callback, when there is one.
void stopListening(simInputEventFunction::callbackType callback);
// Whether the dialog is open; a listener that finds it gone releases itself and returns false.
bool isOpen(simInputEventFunction::callbackType callback);
// The bullet of the prompt lines (Windows-1252 0x95).
const std::string& bullet();

}  // namespace vxKeyDialog
