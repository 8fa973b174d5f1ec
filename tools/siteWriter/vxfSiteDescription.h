#pragma once
#include <string>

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
//
// Spots, markers, boxes, trees and areas stand on the terrain's ground.
namespace vxfWriter {

// The terrain's height at (x, z): flat within the flat radius, rising gently beyond it.
struct terrain {
    float size = 60000;
    int cells = 61;
    float flatRadius = 12000;
    float hillHeight = 1500;
    float seed = 1;
    float heightAt(float x, float z) const;
};

// False with a message naming the line when a statement cannot be read. Files named by the
// description are read relative to folder.
bool parseDescription(const std::string& text, const std::string& folder, site& out, std::string& error);

}  // namespace vxfWriter
