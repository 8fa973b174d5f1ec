#pragma once

// Installs the multiplayer subsystem in the program: fills the multiplayer entries of
// g_zarnServices (the network object among the systems, the session queries, spectating, chat,
// the pass over the session users' models) and the models' session (zarnModelSession). Called
// once before the application is constructed.
void installMultiplayerServices();
