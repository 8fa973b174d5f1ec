#pragma once
#include <cstdint>

#include "engine/network/simNetworkBytes.h"

// Little-endian reading and writing of the fields of the model state messages, whatever the
// machine's own byte order: the session messages' own helpers.
namespace vxModelByteOrder {
using simNetworkBytes::getFloat;
using simNetworkBytes::getU32;
using simNetworkBytes::putDouble;
using simNetworkBytes::putFloat;
using simNetworkBytes::putU32;
}  // namespace vxModelByteOrder
