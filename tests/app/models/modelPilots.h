#pragma once
#include <algorithm>
#include <cmath>

#include "tests/app/models/modelFlight.h"

// The test pilots' hands: small corrections that a pilot makes with the sticks, computed from
// what the pilot sees of the model each frame (its place, attitude and speed).
namespace modelFlight {

// The pilot flies the glide on the elevator: thrown at twice its gliding speed the glider would
// pull up steeply (its tail trims it for about 7 m/s) and swing through long climbs and dives,
// so the pilot holds the nose a few degrees down and damps the swing, with small corrections.
struct glidePilot {
    // bank: the bank to hold from the sixth second (radians, positive: right wing down); the
    // ailerons are the pilot's only from then on.
    explicit glidePilot(double bank = 0) : bank(bank) {}
    void operator()(double ms, zarnApplication& app) {
        zarnObject* m = app.getModel(0);
        if (!m) return;
        if (ms <= 10) handOn("left_elevator");
        double pitch = std::asin(std::max(-1.0, std::min(1.0, double(m->forward.y))));
        double rate = (pitch - lastPitch) / 0.01;
        lastPitch = pitch;
        setHand("left_elevator", std::max(-1.0, std::min(1.0, -2.0 * (pitch + 0.06) - 0.4 * rate)));
        if (bank == 0) return;
        if (!circling && ms >= 6000) {
            handOn("left_aileron");
            circling = true;
        }
        double roll = bankOf(*m);
        double rollRate = (roll - lastRoll) / 0.01;
        lastRoll = roll;
        // A right roll is asked with the aileron stick to the right, which the model reads as a
        // negative "left_aileron" (the left aileron's trailing edge down).
        if (circling) setHand("left_aileron", -std::max(-1.0, std::min(1.0, 1.5 * (bank - roll) - 0.3 * rollRate)));
    }
    double bank, lastPitch = 0, lastRoll = 0;
    bool circling = false;
};

// A pilot's hands on the collective and the cyclic: holds a height above the start (cm) and the
// place over the ground, with corrections proportional to the errors and damped by the speeds.
// The hands either hold the controls themselves (operator()) or move the transmitter's sticks
// (sticks(), channels as "Mode 2 Helicopter" reads them: 1 cyclic roll, 2 cyclic pitch, 3 the
// collective stick), where the stock pitch curve puts the hover at the stick's centre.
struct hoverPilot {
    double height = 300;
    bool holdPlace = true;
    double forwardSpeed = 0;  // cm/s asked along the start heading instead of holding the place
    double from = 6000;       // ms: the hands come on
    simDynamicMath::vec3 start;
    bool on = false;
    void operator()(double ms, zarnApplication& app) {
        double collective, cyclicPitch, cyclicRoll;
        if (!demands(ms, app, collective, cyclicPitch, cyclicRoll)) return;
        if (!on) {
            for (const char* c : {"collective_pitch", "cyclic_pitch", "cyclic_roll"}) handOn(c);
            on = true;
        }
        setHand("collective_pitch", collective);
        setHand("cyclic_pitch", cyclicPitch);
        setHand("cyclic_roll", cyclicRoll);
    }
    void sticks(double ms, zarnApplication& app, uint8_t channels[8]) {
        double collective, cyclicPitch, cyclicRoll;
        if (!demands(ms, app, collective, cyclicPitch, cyclicRoll)) return;
        // The pitch curve gives 1.25 of collective over the stick's whole travel (2 of -1..1).
        const double stick = (collective - 0.37) / 0.625;
        auto raw = [](double v) { return uint8_t(std::lround(128 + 127 * std::max(-1.0, std::min(1.0, v)))); };
        channels[0] = raw(cyclicRoll);
        channels[1] = raw(cyclicPitch);
        channels[2] = raw(stick);
    }
    // The controls the pilot asks for now (-1..1); false before the hands come on.
    bool demands(double ms, zarnApplication& app, double& collectiveOut, double& cyclicPitch, double& cyclicRoll) {
        zarnObject* m = app.getModel(0);
        if (!m) return false;
        if (ms <= 10) start = m->position;
        if (ms < from) return false;
        const simDynamicMath::vec3 p = m->position, v = m->linearVelocity;
        double collective = 0.37 + 0.002 * (start.y + height - p.y) - 0.003 * v.y;
        collectiveOut = std::max(-1.0, std::min(1.0, collective));
        // Errors in the model's own axes (its heading stays the start's): along its nose, and
        // across to its right (forward x up, as the pilot sees it).
        simDynamicMath::vec3 f = m->forward;
        double fx = f.x, fz = f.z, l = std::hypot(fx, fz);
        fx /= l, fz /= l;
        const double rx = -fz, rz = fx;
        double ex = start.x - p.x, ez = start.z - p.z;
        double along = ex * fx + ez * fz, across = ex * rx + ez * rz;
        double vAlong = v.x * fx + v.z * fz, vAcross = v.x * rx + v.z * rz;
        if (!holdPlace) along = 0;
        double wantAlong = holdPlace ? 0.5 * along : forwardSpeed;
        double pitchAsk = std::max(-0.5, std::min(0.5, -0.004 * (wantAlong - vAlong)));
        double rollAsk = std::max(-0.5, std::min(0.5, 0.004 * (0.5 * across - vAcross)));
        double pitchNow = std::asin(std::max(-1.0f, std::min(1.0f, f.y)));
        double rollNow = bankOf(*m);
        cyclicPitch = std::max(-1.0, std::min(1.0, 3 * (pitchAsk - pitchNow)));
        cyclicRoll = std::max(-1.0, std::min(1.0, 3 * (rollAsk - rollNow)));
        return true;
    }
};

}  // namespace modelFlight
