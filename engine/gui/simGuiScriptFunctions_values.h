#pragma once

// Registers the script functions of the slider, wheel, progress bar, table and tree view
// (their creation functions and the tree's label-edit commit).
void simRegisterGuiValueScriptFunctions();
