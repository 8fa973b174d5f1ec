#pragma once
#include <string>
#include <vector>

#include "tools/siteWriter/vxfSiteWriter.h"

// Builds a site from a small text description, one statement a line ("#" starts a comment;
// names with blanks in double quotes; distances in centimetres, angles in degrees):
//
//   title <text>                      description <text>
//   faces <f0> <f1> <f2> <f3> <f4> <f5>
//   cubemap <file>                    roughness <image file, embedded>
//   ambient|diffuse|specular <a> <r> <g> <b>
//   sun <x> <y> <z>                   wind <speed m/s> <heading>
//   terrain <name> <surface> <size> <cells> <flat radius> <hill height> <seed>
//   spot <name> <kind> <x> <z> <heading>
//   marker <name> <x> <z>
//   box <name> <surface> <x> <z> <width> <height> <depth> <heading>
//   tree <name> <x> <z> <height> <crown diameter>
//   surfacearea <name> <surface> <x> <z> <width> <length> <heading>
//   windarea <name> <x> <z> <width> <length> <heading> <speed> <turbulence> <thermal>
//   pond <x> <z> <radius> <depth>      (before the terrain: a smooth bowl dug into it)
//   water <level>                     (after the terrain: the site's water at that height)
//
// Spots, markers, boxes, trees and areas stand on the terrain's ground. The water's mask is
// drawn from the terrain: over the 200 m square around the pilot, black where the ground lies
// above the water and brighter the deeper the water (full at 80 cm).
namespace vxfWriter {

// The terrain's height at (x, z): flat within the flat radius, rising gently beyond it.
struct terrain {
    float size = 60000;
    int cells = 61;
    float flatRadius = 12000;
    float hillHeight = 1500;
    float seed = 1;
    struct pond {
        float x, z, radius, depth;
    };
    std::vector<pond> ponds;
    float heightAt(float x, float z) const;
};

// The water mask of a water level over that terrain: a 24-bit BMP of size x size pixels, the top
// row at z = -10000, the left column at x = -10000, 20000 across.
std::string waterMask(const terrain& ground, float level, int size);

// False with a message naming the line when a statement cannot be read. Files named by the
// description are read relative to folder.
bool parseDescription(const std::string& text, const std::string& folder, site& out, std::string& error);

}  // namespace vxfWriter
