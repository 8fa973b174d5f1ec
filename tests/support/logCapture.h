#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/simConsole.h"
#include "tests/support/testSupport.h"

namespace testSupport {

// The log of a test, written by a console of its own into a temporary folder and read back as
// text.
class logCapture {
public:
    logCapture() : console(false, folder.file("session.log").substr(1)) {}
    std::string text() const {
        std::ifstream in(console.getPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    tempFolder folder;
    simConsole console;
};

}  // namespace testSupport
