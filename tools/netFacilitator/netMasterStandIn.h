#pragma once
// The master-server role of the stand-in for the outside service, for tests on one machine:
// it lists each advertised record (40) under the connection's real address and the session
// port the record names, answers a query (37) with the list (39), delists on 38 and when the
// connection ends, forwards a joiner's connection attempt (88) to the hosts at the address it
// names with the joiner's real address and port, and pushes a text (89) or a disconnection
// (84) when asked.
#include <functional>
#include <string>
#include <vector>

#include "app/multiplayer/zarnMasterMessages.h"
#include "engine/network/simNetworkMessages.h"
#include "platform/net/netPeer.h"

class netMasterStandIn {
public:
    struct entry {
        netAddress connection;
        zarnMasterMessages::serverRecord record;
    };

    explicit netMasterStandIn(netPeer* masterPeer) : peer(masterPeer) {}

    // Serves every pending packet; each event is told to the log function when one is set.
    void serve() {
        netPacket packet;
        while (peer->receive(packet)) handle(packet);
    }

    void handle(const netPacket& packet) {
        namespace m = zarnMasterMessages;
        namespace e = simNetworkMessages;
        if (packet.data.empty()) return;
        const uint8_t* d = packet.data.data();
        size_t n = packet.data.size();
        std::string reason;
        switch (d[0]) {
        case netId::disconnectionNotification:
        case netId::connectionLost:
            if (remove(packet.sender)) tell("delisted " + packet.sender.text() + " (left)");
            return;
        case m::setServerId: {
            entry x;
            if (!m::readSetServer(d, n, x.record, reason)) return tell("40 refused: " + reason);
            x.connection = packet.sender;
            uint16_t port = x.record.address.port;
            x.record.address = packet.sender;
            if (port != 0xFFFF && port != 0) x.record.address.port = port;
            remove(packet.sender);
            entries.push_back(x);
            std::string rules;
            for (const m::rule& r : x.record.rules)
                rules += "; " + r.key + "=" + (r.isText ? r.text : std::to_string(r.value));
            tell("listed " + x.record.address.text() + " from " + packet.sender.text() + rules);
            return;
        }
        case m::queryId: {
            std::vector<m::serverRecord> records;
            for (const entry& x : entries) records.push_back(x.record);
            send(m::writeServerList(m::serverListId, records), packet.sender);
            tell("answered a query from " + packet.sender.text() + " with " + std::to_string(records.size()));
            return;
        }
        case m::delistId:
            if (remove(packet.sender)) tell("delisted " + packet.sender.text());
            return;
        case e::connectionAttempt: {
            e::connectionAttemptRecord r;
            if (!e::readConnectionAttempt(d, n, r, reason)) return tell("88 refused: " + reason);
            e::connectionAttemptRecord out;
            out.joiner.ip = packet.sender.ip;
            out.joiner.port = r.joiner.port;
            for (const entry& x : entries)
                if (x.record.address.ip == r.host.ip) {
                    send(e::writeConnectionAttempt(out), x.connection);
                    tell("forwarded 88 from " + out.joiner.text() + " to " + x.connection.text());
                }
            return;
        }
        default:
            return;
        }
    }

    // Pushes to one connection: a text (89: the text and its NUL after the id) or a
    // disconnection with a reason (84, the same form).
    void pushText(const netAddress& to, const std::string& text) { send(framed(89, text), to); }
    void pushDisconnect(const netAddress& to, const std::string& text) { send(framed(84, text), to); }

    std::vector<entry> entries;
    std::function<void(const std::string&)> log;

private:
    static std::vector<uint8_t> framed(uint8_t id, const std::string& text) {
        std::vector<uint8_t> out{id};
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        return out;
    }
    void send(const std::vector<uint8_t>& bytes, const netAddress& to) {
        peer->send(bytes.data(), bytes.size(), netReliability::reliableOrdered, to, false);
    }
    bool remove(const netAddress& connection) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->connection == connection) {
                entries.erase(it);
                return true;
            }
        return false;
    }
    void tell(const std::string& text) {
        if (log) log(text);
    }
    netPeer* peer;
};
