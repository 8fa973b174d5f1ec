#pragma once

// Installs a model host whose training mode is the given one (0: the plain host again). Kept
// in its own file: the model host's headers and the options' headers are not compiled together.
void installTrainingModeHost(int trainingMode);
