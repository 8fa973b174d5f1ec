#pragma once

// Installs the multiplayer subsystem in the program: fills the multiplayer entries of
// g_zarnServices (the network object among the systems, the session queries, spectating, chat,
// the pass over the session users' models); the program's network lets the models see the
// session (zarnModelSession) while the program is in one. Called once before the application is
// constructed.
void installMultiplayerServices();
