/*
 * Keeps one program-wide session pointer; install replaces it without deleting the previous
 * session.
 */
#include "app/model/zarnModelSession.h"

namespace {
zarnModelSession* installed = nullptr;
}

zarnModelSession* zarnModelSession::current() { return installed; }
void zarnModelSession::install(zarnModelSession* session) { installed = session; }
