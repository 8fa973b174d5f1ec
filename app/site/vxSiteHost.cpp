/*
 * Answers the default pause question from the global application; without one, nothing counts as
 * paused.
 */
#include "app/site/vxSiteHost.h"

#include "engine/core/simApplication.h"

bool vxSiteHost::isPausedOrHeld() { return g_application && g_application->isPausedOrHeld(); }
