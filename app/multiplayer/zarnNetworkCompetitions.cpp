/*
 * Keeps one unowned pointer that install replaces without deleting and current returns, null at
 * first.
 */
#include "app/multiplayer/zarnNetworkCompetitions.h"

namespace {
zarnNetworkCompetitions* g_competitions = nullptr;
}

zarnNetworkCompetitions* zarnNetworkCompetitions::current() { return g_competitions; }
void zarnNetworkCompetitions::install(zarnNetworkCompetitions* competitions) { g_competitions = competitions; }
