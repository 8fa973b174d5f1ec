#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A timed list of transmitter channel values that a scripted USB interface replays.
//
// File format (text, one item per line, '#' starts a comment, blank lines are skipped):
//   interval <ms>                 time between two reports (1..1000, default 10)
//   repeat                        start again from the beginning after the last line
//   calibration <min> <centre> <max>
//                                 the raw end points and centre of every channel that the
//                                 script's values are meant for (0..255, min < centre < max);
//                                 the program uses them while it has no calibration of its own
//                                 for the interface
//   <ms> <c1> <c2> ... <c8>       from <ms> on (milliseconds since the device was opened),
//                                 the eight channels hold these raw values (0..255)
// Timed lines must be in rising time order. The device sends one 9-byte report every
// interval; channels 7 and 8 take turns in the last byte, as the cable sends them (their
// lowest bit is dropped). Before the first timed line the first line's values apply; after
// the last they stay (or the script restarts, with "repeat").
//
// Example: centre sticks, then full throttle on channel 1 after one second
//   interval 10
//   0    128 128 128 128 0 0 0 0
//   1000 255 128 128 128 0 0 0 0
class platformHidScript {
public:
    struct line {
        uint32_t timeMs = 0;
        uint8_t values[8] = {};
    };

    // Parses a script; lines that cannot be read are skipped and described in errors.
    // False when no timed line remains.
    bool parse(const std::string& text);
    bool load(const std::string& path);

    // The 9-byte report number k (k = 0, 1, ...), sent k * interval ms after the start.
    void makeReport(uint64_t k, uint8_t report[9]) const;
    // The channel values in force at a time.
    const line& valuesAt(uint64_t timeMs) const;

    static void buildReport(const uint8_t values[8], bool channel8, uint8_t report[9]);

    uint32_t intervalMs = 10;
    bool repeat = false;
    bool hasCalibration = false;
    int calibration[3] = {0, 0, 0};  // min, centre, max
    std::vector<line> lines;
    std::vector<std::string> errors;
};
