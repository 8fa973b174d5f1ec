#pragma once

class simGuiElement;
class simScriptArguments;

// Registers the GUI's script functions (the createGui* creation family, the gui_* element
// family and the dialog family) as globals of the script host.
void simRegisterGuiScriptFunctions();

// Registers the script functions of check boxes, radio buttons, edit, text, list and combo
// boxes.
void simRegisterGuiChoiceScriptFunctions();

// Shared by the GUI's script-function families:
// A pixel argument truncated toward zero; values no screen has (and NaN) are held to a range
// that no arithmetic on them can overflow.
int guiPixelArgument(double v);
// The element named by a string argument (nullptr when none has that name).
simGuiElement* guiElementArgument(const simScriptArguments& args, int argument);
