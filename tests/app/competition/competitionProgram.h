#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The staged program started as a pilot starts it, from a fresh settings folder, 800 x 600,
// with the transmitter at rest unless the test gives its own script (and options lines), or
// changes the run's options itself (a model, the pilots' hands, a second pilot); it has run 30
// frames.
struct competitionProgram {
    explicit competitionProgram(int drawEvery,
                                const std::string& transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n",
                                const std::string& extraOptions = std::string())
        : competitionProgram(drawEvery, [&](flightRunOptions& o) {
              o.transmitter = transmitter;
              o.extraOptions = extraOptions;
          }) {}
    competitionProgram(int drawEvery, const std::function<void(flightRunOptions&)>& adjust) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = false;
        o.width = 800;
        o.height = 600;
        o.drawEvery = drawEvery;
        adjust(o);
        session = std::make_unique<flightSession>(o);
        if (session->started()) session->frames(30);
    }
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
};
