#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/scene/simGeometry.h"
#include "platform/files/platformFiles.h"

// Loads a geometry made by code the way the program loads one, from its file: a geometry made
// without a file would first try to open one and report it missing. Named, it joins the
// application's resources, which own it and release it with the application.
inline simGeometry* loadBenchGeometry(const std::string& bytes, const std::string& name) {
    const std::string path = "/tmp/corvaneBench" + std::to_string(getpid()) + "_" + name + ".geo";
    if (!platformFiles::writeFileAtomically(path, bytes)) return nullptr;
    auto* geometry = new simGeometry(nullptr, path, "");
    std::remove(path.c_str());
    return geometry;
}
