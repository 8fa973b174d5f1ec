#pragma once
// The application core and the model share one selection record.
#include "app/model/zarnModelSelection.h"
