#pragma once

// Registers the GUI's script functions (the createGui* creation family, the gui_* element
// family and the dialog family) as globals of the script host.
void simRegisterGuiScriptFunctions();

// Registers the script functions of check boxes, radio buttons, edit, text, list and combo
// boxes.
void simRegisterGuiChoiceScriptFunctions();
