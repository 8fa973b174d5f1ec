// A session host with eight pilots, four of them flying, on ENet loopback for some seconds of the
// real clock: the bytes on the wire per pilot and second against the payload of the messages the
// host sent, and the host's processor time per pilot against a bare relay of the same datagrams
// measured in the same run: a peer that forwards the flying pilots' snapshots to the others
// (unreliable) and each pilot's once-a-second ping of every other pilot and its answer (reliable
// and ordered), with no session around them.
//
// The session and the relay run in turn, for some rounds; each figure is the rounds' median.
//
// Then the time a joiner takes to be admitted while one other address (127.0.0.3) floods the host
// with 40 silent connections, re-opened every 3 seconds, against the same join with no flood in
// the same run: ten rounds, the median of each and how many flooded joins took under 2 s.
//
//     bench_session_traffic [--seconds S] [--rounds N]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "app/model/vxModelStateMessages.h"
#include "engine/network/simNetworkMessages.h"
#include "tests/app/multiplayer/sessionWorld.h"

namespace {

double cpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The datagrams a flying pilot sends every 100 ms: body states of three bodies, the control
// state, three sound states.
std::vector<std::vector<uint8_t>> flightMessages(int slot, float time) {
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t id : {uint8_t(97), uint8_t(98), uint8_t(99)}) {
        vxModelStateMessage m;
        m.id = id;
        m.modelIndex = uint32_t(slot);
        m.time = time;
        if (id == 97) {
            m.bodies.resize(3);
            for (auto& b : m.bodies) b.quaternion[0] = 1;
        }
        if (id == 99) m.sounds.resize(3);
        out.push_back(vxModelStateMessages::write(m));
    }
    return out;
}

const int pilots = 8, flying = 4;

// One run of the session: the host's processor time in its server's update, the bytes on its
// wire and the payload it sent, its datagrams, and when each pilot pings each other pilot.
struct sessionFigures {
    bool ok = false;
    double hostCpu = 0, wire = 0, payload = 0, datagrams = 0;
    std::vector<std::vector<double>> pingPhaseMs;
};

sessionFigures runSession(double seconds) {
    // Ours: the session.
    std::vector<std::unique_ptr<fakeSessionApplication>> apps;
    std::vector<std::unique_ptr<zarnNetwork>> nets;
    for (int i = 0; i < pilots; ++i) {
        apps.push_back(std::make_unique<fakeSessionApplication>());
        apps.back()->pilot = "Pilot" + std::to_string(i);
        nets.push_back(std::make_unique<zarnNetwork>(apps.back().get()));
    }
    zarnSessionSettings settings;
    settings.maxUsers = pilots;
    if (!nets[0]->hostSession(settings, 0, 3000)) {
        std::fprintf(stderr, "the host could not join its own session\n");
        return sessionFigures();
    }
    uint16_t port = nets[0]->getServer()->localPort;
    auto pumpAll = [&] {
        for (auto& n : nets) {
            n->update();
            n->executeDeferred();
        }
    };
    for (int i = 1; i < pilots; ++i) {
        nets[size_t(i)]->createClient(0);
        zarnNetworkClient* c = nets[size_t(i)]->getClient();
        c->serverAddress = netAddress::make("127.0.0.1", port);
        c->getPeer()->connect("127.0.0.1", port);
        for (int k = 0; k < 2000 && !c->isConnectedTo(c->serverAddress); ++k) {
            pumpAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        c->connected = true;
        std::vector<uint8_t> join = simNetworkMessages::writeConnectToSession();
        c->send(join.data(), join.size(), true, true);
    }
    auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settle) {
        pumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    zarnNetworkServer* server = nets[0]->getServer();
    if (server->getUserCount() != pilots) {
        std::fprintf(stderr, "only %d pilots joined\n", server->getUserCount());
        return sessionFigures();
    }
    uint64_t wire0 = server->getPeer()->wireBytesSent(), payload0 = server->getPeer()->payloadBytesSent(),
             datagrams0 = server->getPeer()->wireDatagrams();
    double hostCpu = 0;
    auto start = std::chrono::steady_clock::now(), nextSend = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (std::chrono::steady_clock::now() >= nextSend) {
            nextSend += std::chrono::milliseconds(100);
            for (int i = 0; i < flying; ++i) {
                zarnNetworkClient* c = nets[size_t(i)]->getClient();
                zarnNetworkUser* self = c->getLocalUser();
                if (!self) continue;
                for (auto& m : flightMessages(self->pilotSlot, float(c->getSessionTime())))
                    c->send(m.data(), m.size(), false, false);
            }
        }
        for (size_t i = 0; i < nets.size(); ++i) {
            if (i == 0) {
                // The host's processor time: its server's update alone.
                const double a = cpuMs();
                server->update();
                hostCpu += cpuMs() - a;
            }
            if (nets[i]->getClient()) nets[i]->getClient()->update();
            nets[i]->executeDeferred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double wire = double(server->getPeer()->wireBytesSent() - wire0),
           payload = double(server->getPeer()->payloadBytesSent() - payload0),
           datagrams = double(server->getPeer()->wireDatagrams() - datagrams0);
    // When each pilot pings each other pilot, within the second: the relay pings at the same
    // moments, so that its pings share datagrams (or not) as the session's do.
    std::vector<std::vector<double>> pingPhaseMs(pilots);
    for (int i = 0; i < pilots; ++i) {
        zarnNetworkClient* c = nets[size_t(i)]->getClient();
        zarnNetworkUser* self = c ? c->getLocalUser() : nullptr;
        if (!c) continue;
        for (const auto& u : c->getUsers())
            if (u.get() != self) pingPhaseMs[size_t(i)].push_back(std::fmod(1000.0 - u->pingIntervalWatch.getElapsed() + 2000.0, 1000.0));
    }

    return sessionFigures{true, hostCpu, wire, payload, datagrams, std::move(pingPhaseMs)};
}

// One run of the bare relay: its processor time and datagrams.
struct relayFigures {
    double cpu = 0, datagrams = 0;
};

relayFigures runRelay(double seconds, const std::vector<std::vector<double>>& pingPhaseMs) {
    // The baseline: a bare relay of the same datagrams between as many peers.
    std::unique_ptr<netPeer> relay = netCreatePeer();
    relay->startup(pilots + 2, 0);
    relay->setMaximumIncomingConnections(pilots + 1);
    std::vector<std::unique_ptr<netPeer>> ends;
    for (int i = 0; i < pilots; ++i) {
        ends.push_back(netCreatePeer());
        ends.back()->startup(2, 0);
        ends.back()->connect("127.0.0.1", relay->localPort());
    }
    netAddress relayAddress = netAddress::make("127.0.0.1", relay->localPort());
    auto drainEnds = [&] {
        netPacket p;
        for (auto& e : ends)
            while (e->receive(p)) {
            }
    };
    double relayCpu = 0;
    std::vector<netAddress> endAddress(ends.size());
    auto relayOnce = [&] {
        double a = cpuMs();
        netPacket p;
        while (relay->receive(p)) {
            if (p.data.empty() || p.data[0] < 90) continue;
            if (p.data[0] == 105 || p.data[0] == 106) {
                // byte 4: the index of the pilot it goes to
                size_t to = p.data.size() > 4 ? p.data[4] % ends.size() : 0;
                relay->send(p.data.data(), p.data.size(), netReliability::reliableOrdered, endAddress[to], false);
            } else {
                relay->send(p.data.data(), p.data.size(), netReliability::unreliable, p.sender, true);
            }
        }
        relayCpu += cpuMs() - a;
    };
    auto answerPings = [&] {
        netPacket p;
        for (size_t i = 0; i < ends.size(); ++i)
            while (ends[i]->receive(p))
                if (p.data.size() == 24 && p.data[0] == 105) {
                    std::vector<uint8_t> reply = p.data;
                    reply[0] = 106;
                    reply[4] = reply[5];
                    ends[i]->send(reply.data(), reply.size(), netReliability::reliableOrdered, relayAddress, false);
                }
    };
    for (int k = 0; k < 2000; ++k) {
        relayOnce();
        drainEnds();
        bool all = true;
        for (auto& e : ends) all = all && e->isConnectedTo(relayAddress);
        if (all) break;
    }
    for (size_t i = 0; i < ends.size(); ++i) endAddress[i] = ends[i]->externalAddress(relayAddress);
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    relayCpu = 0;
    const uint64_t relayDatagrams0 = relay->wireDatagrams();
    auto start = std::chrono::steady_clock::now(), nextSend = start;
    // The next ping of each pilot to each other pilot, at the session's phases.
    std::vector<std::vector<std::chrono::steady_clock::time_point>> nextPing(pilots);
    for (int i = 0; i < pilots; ++i)
        for (double phase : pingPhaseMs[size_t(i)])
            nextPing[size_t(i)].push_back(start + std::chrono::microseconds(int64_t(phase * 1000)));
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (std::chrono::steady_clock::now() >= nextSend) {
            nextSend += std::chrono::milliseconds(100);
            for (int i = 0; i < flying; ++i)
                for (auto& m : flightMessages(i, 0))
                    ends[size_t(i)]->send(m.data(), m.size(), netReliability::unreliable, relayAddress, false);
        }
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < ends.size(); ++i)
            for (size_t k = 0; k < nextPing[i].size(); ++k) {
                if (now < nextPing[i][k]) continue;
                nextPing[i][k] += std::chrono::seconds(1);
                const size_t j = (i + 1 + k) % ends.size();
                std::vector<uint8_t> ping(24, 0);
                ping[0] = 105;
                ping[4] = uint8_t(j);
                ping[5] = uint8_t(i);
                ends[i]->send(ping.data(), ping.size(), netReliability::reliableOrdered, relayAddress, false);
            }
        relayOnce();
        answerPings();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    return relayFigures{relayCpu, double(relay->wireDatagrams() - relayDatagrams0)};
}

// How long (ms) a joiner from 127.0.0.1 takes from its connect to its admission by a host of
// eight places, while `floodConnections` silent connections from 127.0.0.3 are open (re-opened
// every 3 s); a large figure when it was not admitted within 10 s.
double admissionMs(int floodConnections) {
    fakeSessionApplication hostApp, joinerApp;
    zarnNetwork host(&hostApp), joiner(&joinerApp);
    zarnSessionSettings settings;
    settings.maxUsers = 8;
    if (!host.hostSession(settings, 0, 3000)) return 1e9;
    const uint16_t port = host.getServer()->localPort;
    std::vector<std::unique_ptr<netPeer>> flood;
    auto openFlood = [&] {
        flood.clear();
        for (int i = 0; i < floodConnections; ++i) {
            flood.push_back(netCreatePeer());
            flood.back()->bindTo("127.0.0.3");
            flood.back()->startup(1, 0);
            flood.back()->connect("127.0.0.1", port);
        }
    };
    auto pump = [&] {
        host.update();
        host.executeDeferred();
        joiner.update();
        joiner.executeDeferred();
        netPacket p;
        for (auto& f : flood)
            while (f->receive(p)) {
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    openFlood();
    auto floodStart = std::chrono::steady_clock::now();
    // The flood stands before the joiner comes.
    while (std::chrono::steady_clock::now() - floodStart < std::chrono::milliseconds(500)) pump();
    joiner.createClient(0);
    zarnNetworkClient* c = joiner.getClient();
    c->serverAddress = netAddress::make("127.0.0.1", port);
    c->getPeer()->connect("127.0.0.1", port);
    const auto start = std::chrono::steady_clock::now();
    bool asked = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        if (std::chrono::steady_clock::now() - floodStart > std::chrono::seconds(3)) {
            openFlood();
            floodStart = std::chrono::steady_clock::now();
        }
        pump();
        if (!asked && c->isConnectedTo(c->serverAddress)) {
            asked = true;
            c->connected = true;
            std::vector<uint8_t> join = simNetworkMessages::writeConnectToSession();
            c->send(join.data(), join.size(), true, true);
        }
        if (host.getServer()->getUserCount() == 2)
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (asked && !c->isConnectedTo(c->serverAddress)) {
            // Refused ("full"): the joiner tries again, as a pilot would.
            asked = false;
            c->getPeer()->connect("127.0.0.1", port);
        }
    }
    return 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    // Rounds of the session and the relay in turn; the medians of each figure.
    std::vector<double> hostCpu, relayCpu, wire, payload, datagrams, relayDatagrams, cpuRatio;
    for (int r = 0; r < rounds; ++r) {
        sessionFigures ours = runSession(seconds);
        if (!ours.ok) return 1;
        relayFigures base = runRelay(seconds, ours.pingPhaseMs);
        hostCpu.push_back(ours.hostCpu);
        relayCpu.push_back(base.cpu);
        wire.push_back(ours.wire);
        payload.push_back(ours.payload);
        datagrams.push_back(ours.datagrams);
        relayDatagrams.push_back(base.datagrams);
        cpuRatio.push_back(base.cpu > 0 ? ours.hostCpu / base.cpu : 0.0);
        std::printf("round %d: host cpu %.1f ms, relay %.1f ms, ratio %.2f\n", r + 1, ours.hostCpu, base.cpu,
                    cpuRatio.back());
    }
    const double w = median(wire), p = median(payload), h = median(hostCpu), b = median(relayCpu),
                 d = median(datagrams), rd = median(relayDatagrams);
    std::printf("session host, %d pilots (%d flying), %d rounds of %.0f s each on ENet loopback (medians)\n", pilots, flying,
                rounds, seconds);
    std::printf("%-44s %12s %12s %8s\n", "", "ours", "baseline", "ratio");
    std::printf("%-44s %12.0f %12.0f %8.2f\n", "bytes/pilot/s: wire vs payload sent", w / pilots / seconds,
                p / pilots / seconds, p > 0 ? w / p : 0.0);
    std::printf("%-44s %12.4f %12.4f %8.2f\n", "host cpu ms/pilot/s: session vs bare relay", h / pilots / seconds,
                b / pilots / seconds, median(cpuRatio));
    std::printf("%-44s %12.0f %12.0f %8.2f\n", "datagrams/s sent and received: host vs relay", d / seconds,
                rd / seconds, rd > 0 ? d / rd : 0.0);

    // A joiner's admission while one address floods the host.
    std::vector<double> flooded, quiet;
    int underTwo = 0;
    const int floodRounds = 10;
    for (int r = 0; r < floodRounds; ++r) {
        flooded.push_back(admissionMs(40));
        quiet.push_back(admissionMs(0));
        if (flooded.back() < 2000) ++underTwo;
    }
    const double fm = median(flooded), qm = median(quiet);
    std::printf("%-44s %12.1f %12.1f %8.2f\n", "admission ms: 40-connection flood vs none", fm, qm, qm > 0 ? fm / qm : 0.0);
    std::printf("flooded joins admitted under 2 s: %d of %d rounds\n", underTwo, floodRounds);
    return 0;
}
