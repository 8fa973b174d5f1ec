/*
 * Implements connections, messages and offline datagrams on top of netMemoryNetwork. Outgoing
 * traffic goes through postTo into the network; incoming traffic comes back through arrive, which
 * updates the links and queues packets whose first byte tells the kind of event, or is the
 * sender's own for data. No thread runs here: receive advances the whole network when this peer's
 * inbox is empty, so one peer's polling also delivers to the others. A link starts unready in
 * connect and becomes ready by an accept or by a request from the same address.
 */
#include "platform/net/netMemoryPeer.h"

#include <algorithm>

#include "platform/net/netOfflineFrame.h"
#include "platform/time/platformClock.h"

namespace {
// Writes six bytes, low byte first: four of the ip, then two of the port. getMemoryAddress reads
// the same layout.
void putMemoryAddress(std::vector<uint8_t>& out, const netAddress& a) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(a.ip >> (8 * i)));
    out.push_back(uint8_t(a.port));
    out.push_back(uint8_t(a.port >> 8));
}

// Needs six bytes from position at; with fewer it returns false and leaves the address untouched.
bool getMemoryAddress(const std::vector<uint8_t>& b, size_t at, netAddress& a) {
    if (b.size() < at + 6) return false;
    a.ip = 0;
    for (int i = 0; i < 4; ++i) a.ip |= uint32_t(b[at + i]) << (8 * i);
    a.port = uint16_t(b[at + 4] | (b[at + 5] << 8));
    return true;
}

// First byte of a remoteNotice; the address of the peer that went away follows it.
enum noticeKind : uint8_t { gracefulEnd = 1, lostEnd = 2 };
}  // namespace

netMemoryPeer::netMemoryPeer(netMemoryNetwork* network, uint32_t ip) : network(network) {
    self.ip = ip;
    self.port = 0;
}

// The other ends are told only while this network is the installed one. Otherwise the peer just
// unbinds, so that the network keeps no pointer to it.
netMemoryPeer::~netMemoryPeer() {
    if (running && netMemoryNetwork::installed() == network) shutdown(0);
    else if (running && network) network->unbind(this);
}

// With port 0 the network picks a free one and returns it through p. Fails if already running or
// if the address is taken.
bool netMemoryPeer::startup(int maxConn, uint16_t port) {
    if (running || !network) return false;
    uint16_t p = port;
    if (!network->bind(this, p)) return false;
    self.port = p;
    maxConnections = maxConn;
    running = true;
    return true;
}

void netMemoryPeer::shutdown(int) {
    if (!running) return;
    // Only ready links are told; an attempt still open is dropped without a word. Unread packets
    // in the inbox are lost as well.
    for (const link& l : links)
        if (l.ready) postTo(l.address, netMemoryNetwork::disconnect, {});
    links.clear();
    inbox.clear();
    network->unbind(this);
    running = false;
}

void netMemoryPeer::postTo(const netAddress& to, netMemoryNetwork::kind type, std::vector<uint8_t> bytes,
                           netReliability reliability, uint32_t sequence) {
    netMemoryNetwork::datagram d;
    d.from = self;
    d.to = to;
    d.type = type;
    d.bytes = std::move(bytes);
    d.reliability = reliability;
    d.sequence = sequence;
    // Counts payload bytes only, and also those of datagrams the network then drops. It must come
    // before the move, which empties d.
    wireSent += d.bytes.size();
    network->post(std::move(d));
}

// True means that the attempt has begun or the connection already stands; the outcome of an
// attempt arrives later as a packet. A second call while the attempt is open returns false. Open
// attempts count towards maxConnections.
bool netMemoryPeer::connect(const std::string& host, uint16_t port) {
    if (!running) return false;
    netAddress to;
    if (!netResolve(host, port, to)) return false;
    if (const link* l = findLink(to)) return l->ready;
    if (int(links.size()) >= maxConnections) return false;
    link l;
    l.address = to;
    l.startedAt = network->now();
    links.push_back(l);
    postTo(to, netMemoryNetwork::connectRequest, {});
    return true;
}

std::vector<netAddress> netMemoryPeer::connectionList() const {
    std::vector<netAddress> out;
    for (const link& l : links)
        if (l.ready) out.push_back(l.address);
    return out;
}

bool netMemoryPeer::send(const uint8_t* data, size_t length, netReliability reliability, const netAddress& target,
                         bool broadcast) {
    if (!running || !data || !length) return false;
    bool sent = false;
    for (link& l : links) {
        if (!l.ready) continue;
        // In a broadcast the target is the one link to leave out, and an unassigned target leaves
        // out none.
        bool to = broadcast ? (target.isUnassigned() || l.address != target) : l.address == target;
        if (!to) continue;
        // The sequence grows with each message on the link, whatever its reliability, and starts
        // at 1, so the first one passes the receiver's initial lastSequence of 0.
        postTo(l.address, netMemoryNetwork::data, std::vector<uint8_t>(data, data + length), reliability,
               ++l.sendSequence);
        payloadSent += length;
        sent = true;
    }
    return sent;
}

bool netMemoryPeer::receive(netPacket& out) {
    if (!running) return false;
    // Packets already queued are handed out first; the network advances only once they are used
    // up.
    if (inbox.empty()) network->advance();
    if (inbox.empty()) return false;
    out = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

void netMemoryPeer::deliver(const netAddress& from, std::vector<uint8_t> data) {
    netPacket p;
    p.sender = from;
    p.data = std::move(data);
    inbox.push_back(std::move(p));
}

netMemoryPeer::link* netMemoryPeer::findLink(const netAddress& a) {
    for (link& l : links)
        if (l.address == a) return &l;
    return nullptr;
}

const netMemoryPeer::link* netMemoryPeer::findLink(const netAddress& a) const {
    for (const link& l : links)
        if (l.address == a) return &l;
    return nullptr;
}

void netMemoryPeer::removeLink(const netAddress& a) {
    links.erase(std::remove_if(links.begin(), links.end(), [&](const link& l) { return l.address == a; }),
                links.end());
}

// Connection messages and data count only if they fit the state of the link to the sender,
// otherwise they are ignored without an answer. Offline datagrams need no link.
void netMemoryPeer::arrive(const netMemoryNetwork::datagram& d) {
    if (!running) return;
    switch (d.type) {
    case netMemoryNetwork::connectRequest: {
        // A peer closed to incoming still takes a request from an address it is itself trying to
        // reach.
        if (!findLink(d.from) && network->isClosedToIncoming(self)) return;
        if (link* existing = findLink(d.from)) {
            if (existing->ready) return;
            // Both ends tried at once: the attempt becomes the connection.
            existing->ready = true;
            // Both ends pass here when their requests cross, so both report newIncomingConnection,
            // and the accepts that follow find the link ready and are ignored. The limits below
            // are not checked, as the link already has its place.
            existing->incoming = true;
        } else {
            int incoming = 0;
            for (const link& l : links)
                if (l.incoming) ++incoming;
            // Answering "full" lets the caller fail at once instead of waiting for its connect
            // time-out. Open attempts of this peer's own take up room in maxConnections too.
            if (incoming >= maxIncoming || int(links.size()) >= maxConnections) {
                postTo(d.from, netMemoryNetwork::connectFull, {});
                return;
            }
            link l;
            l.address = d.from;
            l.incoming = true;
            l.ready = true;
            links.push_back(l);
        }
        std::vector<uint8_t> seen;
        putMemoryAddress(seen, d.from);
        postTo(d.from, netMemoryNetwork::connectAccept, seen);
        deliver(d.from, {netId::newIncomingConnection});
        return;
    }
    case netMemoryNetwork::connectAccept: {
        link* l = findLink(d.from);
        // An accept for an attempt that was closed or has timed out meanwhile must not bring the
        // link back.
        if (!l || l->ready) return;
        l->ready = true;
        deliver(d.from, {netId::connectionAccepted});
        return;
    }
    case netMemoryNetwork::connectFull: {
        link* l = findLink(d.from);
        if (!l || l->ready) return;
        removeLink(d.from);
        deliver(d.from, {netId::noFreeIncomingConnections});
        return;
    }
    case netMemoryNetwork::disconnect: {
        link* l = findLink(d.from);
        if (!l || !l->ready) return;
        // Read before removeLink, which leaves l dangling.
        bool incoming = l->incoming;
        removeLink(d.from);
        deliver(d.from, {netId::disconnectionNotification});
        // Only the side that accepted the connection passes the news on, and only to the others it
        // accepted, as a server does for its clients.
        if (incoming) {
            std::vector<uint8_t> notice = {gracefulEnd};
            putMemoryAddress(notice, d.from);
            for (const link& o : links)
                if (o.incoming && o.ready) postTo(o.address, netMemoryNetwork::remoteNotice, notice);
        }
        return;
    }
    case netMemoryNetwork::remoteNotice: {
        const link* l = findLink(d.from);
        netAddress gone;
        // Believed only from a peer this one connected to. The packet delivered names the peer
        // that is gone as its sender, not the one that sent the notice.
        if (!l || !l->ready || l->incoming || d.bytes.empty() || !getMemoryAddress(d.bytes, 1, gone)) return;
        deliver(gone, {d.bytes[0] == gracefulEnd ? netId::remoteDisconnection : netId::remoteConnectionLost});
        return;
    }
    case netMemoryNetwork::data: {
        link* l = findLink(d.from);
        if (!l || !l->ready) return;
        // A limit of 0 means none; larger messages vanish without a report.
        if (maximumMessageSize && d.bytes.size() > maximumMessageSize) return;
        if (d.reliability == netReliability::unreliableSequenced) {
            // Gaps are fine, but nothing older follows: after 7 has arrived, a late 6 or a second
            // 7 is dropped.
            if (d.sequence <= l->lastSequence) return;
            l->lastSequence = d.sequence;
        }
        deliver(d.from, d.bytes);
        return;
    }
    case netMemoryNetwork::offline: {
        netOfflineFrame::kind kind;
        uint32_t time = 0;
        std::vector<uint8_t> payload;
        if (!netOfflineFrame::decode(d.bytes.data(), d.bytes.size(), kind, time, payload)) return;
        if (kind == netOfflineFrame::ping) {
            // The ping's time goes back unchanged, so the asker can work out the round trip from
            // its own clock.
            if (replyLimit.allow(d.from.ip, int64_t(network->now())))
                postTo(d.from, netMemoryNetwork::offline,
                       netOfflineFrame::encode(netOfflineFrame::pong, time, pingResponse.data(), pingResponse.size()));
        } else if (kind == netOfflineFrame::pong) {
            // The id, the time in four bytes with the low one first, then the other end's response
            // data.
            std::vector<uint8_t> packet = {netId::pong};
            for (int i = 0; i < 4; ++i) packet.push_back(uint8_t(time >> (8 * i)));
            packet.insert(packet.end(), payload.begin(), payload.end());
            deliver(d.from, std::move(packet));
        } else {
            std::vector<uint8_t> packet = {netId::advertiseSystem};
            // An empty advertisement still yields a byte after the id.
            if (payload.empty()) packet.push_back(0);
            packet.insert(packet.end(), payload.begin(), payload.end());
            deliver(d.from, std::move(packet));
        }
        return;
    }
    }
}

// Looks straight at the other peer instead of exchanging keep-alive datagrams. For a ready link
// startedAt is the last time the other end was seen running, not silenced and holding a link back.
// If that was at 1000 and timeoutMs is 10000, the first check at 11000 or later reports
// connectionLost.
void netMemoryPeer::checkTimeouts(double now) {
    for (size_t i = 0; i < links.size();) {
        // A copy, because the address and the incoming flag are still needed after the erase. An
        // erase also keeps i where it is, as the next link moves into that place.
        link l = links[i];
        netMemoryPeer* other = network->find(l.address);
        bool answering = other && other->running && !network->isSilenced(l.address);
        if (!l.ready) {
            if (now - l.startedAt >= double(network->connectTimeoutMs)) {
                links.erase(links.begin() + long(i));
                deliver(l.address, {netId::connectionFailed});
                continue;
            }
        } else if (answering && other->findLink(self)) {
            links[i].startedAt = now;
        } else if (now - l.startedAt >= double(timeoutMs)) {
            links.erase(links.begin() + long(i));
            deliver(l.address, {netId::connectionLost});
            if (l.incoming) {
                std::vector<uint8_t> notice = {lostEnd};
                putMemoryAddress(notice, l.address);
                for (const link& o : links)
                    if (o.incoming && o.ready) postTo(o.address, netMemoryNetwork::remoteNotice, notice);
            }
            continue;
        }
        ++i;
    }
}

// Nothing is queued for this side. An attempt still open is dropped without notice, and an accept
// that arrives later finds no link.
void netMemoryPeer::closeConnection(const netAddress& target, bool notify) {
    link* l = findLink(target);
    if (!l) return;
    bool ready = l->ready;
    removeLink(target);
    if (notify && ready) postTo(target, netMemoryNetwork::disconnect, {});
}

// No address is translated in this network, so the other end sees self. Without a ready link the
// result is a default address.
netAddress netMemoryPeer::externalAddress(const netAddress& towards) const {
    const link* l = findLink(towards);
    return l && l->ready ? self : netAddress();
}

void netMemoryPeer::advertise(const std::string& host, uint16_t port, const uint8_t* data, size_t length) {
    netAddress to;
    if (!running || !netResolve(host, port, to)) return;
    postTo(to, netMemoryNetwork::offline, netOfflineFrame::encode(netOfflineFrame::advertise, 0, data, length));
}

void netMemoryPeer::ping(const std::string& host, uint16_t port) {
    netAddress to;
    if (!running || !netResolve(host, port, to)) return;
    // The milliseconds are cut to 32 bits, so they wrap after about 49.7 days.
    postTo(to, netMemoryNetwork::offline,
           netOfflineFrame::encode(netOfflineFrame::ping, uint32_t(int64_t(network->now())), nullptr, 0));
}

// Data beyond maxData is cut off, and a length of 0 clears the response.
void netMemoryPeer::setOfflinePingResponse(const uint8_t* data, size_t length) {
    pingResponse.assign(data, data + std::min(length, netOfflineFrame::maxData));
}

// The facilitator is not contacted, so a target closed to incoming connections still ignores the
// request unless it has a link to this peer.
bool netMemoryPeer::facilitatedConnect(const std::string& host, uint16_t port, const netAddress& facilitator) {
    (void)facilitator;
    return connect(host, port);
}
