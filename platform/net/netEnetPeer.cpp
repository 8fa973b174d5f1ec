/*
 * Runs many connections over one ENet host and turns what happens on them into packets in one
 * inbox. receive hands that inbox out and, when it is empty, lets pump service the host;
 * handleEvent then updates links and queues either the application's bytes or a one-byte event. A
 * link counts from ready on: an incoming one at once, an own attempt when the other end's notice
 * with this peer's address arrives. refused marks a link that is closing or was turned away and no
 * longer counts. Datagrams outside a connection share the socket and reach onOfflineDatagram
 * through ENet's intercept hook.
 */
#include "platform/net/netEnetPeer.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/net/netOfflineFrame.h"
#include "platform/time/platformClock.h"

namespace {
// The numbers travel as ENet channel ids, so both ends must agree on them. Notices between peers
// have a channel of their own, so that their first byte is not taken for application data.
enum channel : uint8_t { orderedChannel = 0, noticeChannel = 1, reliableChannel = 2, unreliableChannel = 3 };
constexpr size_t channelCount = 4;
// Sent with a graceful disconnection, so that the other end tells it from a time-out.
constexpr enet_uint32 gracefulMark = 0x4356;

// ENet gives the intercept hook its host and no user pointer; this map leads back to the owning
// peer. startup adds the entry and shutdown removes it before the host is freed. There is no lock,
// so peers have to be started, serviced and stopped on one thread.
std::map<ENetHost*, netEnetPeer*>& hosts() {
    static std::map<ENetHost*, netEnetPeer*> owners;
    return owners;
}

void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// ENet calls this before it reads a datagram as its own protocol. Returning 1 tells ENet that the
// datagram is used up, even if decoding rejects it later; 0 lets ENet go on with it.
int ENET_CALLBACK interceptOffline(ENetHost* host, ENetEvent*) {
    if (!netOfflineFrame::isOffline(host->receivedData, host->receivedDataLength)) return 0;
    auto it = hosts().find(host);
    if (it != hosts().end()) {
        netAddress from;
        from.ip = host->receivedAddress.host;
        from.port = host->receivedAddress.port;
        it->second->onOfflineDatagram(from, host->receivedData, host->receivedDataLength);
    }
    return 1;
}

ENetAddress toEnet(const netAddress& a) {
    ENetAddress e;
    e.host = a.ip;
    e.port = a.port;
    return e;
}

netAddress fromEnet(const ENetAddress& e) {
    netAddress a;
    a.ip = e.host;
    a.port = e.port;
    return a;
}

// Six bytes, low byte first, whatever the machine's byte order: port 8080 (0x1F90) goes out as
// 0x90, 0x1F, and getAddress joins them again.
void putAddress(std::vector<uint8_t>& out, const netAddress& a) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(a.ip >> (8 * i)));
    out.push_back(uint8_t(a.port));
    out.push_back(uint8_t(a.port >> 8));
}

// Leaves a alone when fewer than six bytes follow at. A notice has its kind byte first, so it
// needs a length of at least 7.
bool getAddress(const uint8_t* data, size_t length, size_t at, netAddress& a) {
    if (length < at + 6) return false;
    a.ip = 0;
    for (int i = 0; i < 4; ++i) a.ip |= uint32_t(data[at + i]) << (8 * i);
    a.port = uint16_t(data[at + 4] | (data[at + 5] << 8));
    return true;
}
}  // namespace

netEnetPeer::netEnetPeer() { ensureInitialised(); }

netEnetPeer::~netEnetPeer() { shutdown(0); }

// A failed start leaves host null, so it can be tried again; a running peer refuses a second
// start.
bool netEnetPeer::startup(int maxConnections, uint16_t port) {
    if (host) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    if (!bindAddress.empty()) {
        netAddress local = netAddress::make(bindAddress, port);
        if (local.isUnassigned()) return false;
        address.host = local.ip;
    }
    address.port = port;
    host = enet_host_create(&address, size_t(std::max(1, maxConnections)), channelCount, 0, 0);
    if (!host) return false;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
    host->intercept = interceptOffline;
    if (maxPerAddress > 0) host->duplicatePeers = size_t(maxPerAddress);
    // A limit set before startup was only stored, as there was no host to carry it; it is applied
    // now.
    if (maximumMessageSize) setMaximumMessageSize(maximumMessageSize);
    hosts()[host] = this;
    // With port 0 the system picks one, so the real port is read back from the socket.
    ENetAddress bound;
    if (enet_socket_get_address(host->socket, &bound) == 0) boundPort = bound.port;
    return true;
}

// Connected links get a disconnection with the graceful mark, the others are dropped without a
// word. With blockMs 0, as from the destructor, the messages are flushed once and no answer is
// waited for.
void netEnetPeer::shutdown(int blockMs) {
    if (!host) return;
    bool waiting = false;
    for (link& l : links) {
        if (l.peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect(l.peer, gracefulMark);
            waiting = true;
        } else {
            enet_peer_reset(l.peer);
        }
    }
    if (waiting && blockMs > 0) {
        // ENet's exchange runs on the system's time. A round that waited for an answer in vain
        // while the program's clock did not move (a clock that only moves when told, as the
        // tests', the flight runner's and the explorer's do) cannot measure the rest of the
        // wait: the wait ends there instead of lasting until ENet gives the peers up.
        uint32_t start = platformClock::milliseconds();
        ENetEvent event;
        // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32.
        for (uint32_t now; (now = platformClock::milliseconds()) - start < uint32_t(blockMs);) {
            int r = enet_host_service(host, &event, 5);
            if (r < 0) break;
            if (r == 0 && platformClock::milliseconds() == now) break;
            bool anyLeft = false;
            for (size_t i = 0; i < host->peerCount; ++i)
                if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) anyLeft = true;
            if (!anyLeft) break;
        }
    }
    enet_host_flush(host);
    hosts().erase(host);
    enet_host_destroy(host);
    host = nullptr;
    // The links point to peers that went with the host, so they must not survive it. Packets not
    // yet received are dropped too.
    links.clear();
    inbox.clear();
}

// True means that an attempt has begun; its outcome comes through receive as connectionAccepted,
// noFreeIncomingConnections or connectionFailed. For an address that already has a link nothing is
// sent, and the answer is whether that link is ready.
bool netEnetPeer::connect(const std::string& hostName, uint16_t port) {
    if (!host) return false;
    netAddress target;
    if (!netResolve(hostName, port, target)) return false;
    if (const link* l = findLink(target)) return l->ready;
    ENetAddress e = toEnet(target);
    ENetPeer* p = enet_host_connect(host, &e, channelCount, 0);
    if (!p) return false;
    // Equal lower and upper bounds replace ENet's range of waiting times with the single span
    // timeoutMs.
    enet_peer_timeout(p, 0, timeoutMs, timeoutMs);
    link l;
    l.peer = p;
    l.address = target;
    links.push_back(l);
    enet_host_flush(host);
    return true;
}

std::vector<netAddress> netEnetPeer::connectionList() const {
    std::vector<netAddress> out;
    for (const link& l : links)
        if (l.ready && !l.refused) out.push_back(l.address);
    return out;
}

bool netEnetPeer::send(const uint8_t* data, size_t length, netReliability reliability, const netAddress& target,
                       bool broadcast) {
    if (!host || !data || !length) return false;
    enet_uint8 ch = orderedChannel;
    enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
    // ENet keeps order within a channel, so reliable has its own and does not hold up
    // reliableOrdered. The unreliable kinds share one: with flags 0 a packet that comes late is
    // dropped, while an unsequenced one is handed over in whatever order it arrives.
    switch (reliability) {
    case netReliability::unreliable: ch = unreliableChannel; flags = ENET_PACKET_FLAG_UNSEQUENCED; break;
    case netReliability::unreliableSequenced: ch = unreliableChannel; flags = 0; break;
    case netReliability::reliable: ch = reliableChannel; break;
    case netReliability::reliableOrdered: break;
    }
    bool sent = false;
    for (link& l : links) {
        if (!l.ready || l.refused) continue;
        // For a broadcast the target is the one address left out, or unassigned to leave out
        // nobody; otherwise it is the one receiver.
        bool to = broadcast ? (target.isUnassigned() || l.address != target) : l.address == target;
        if (!to) continue;
        ENetPacket* packet = enet_packet_create(data, length, flags);
        // ENet owns the packet once the send succeeds; after a failure it is still ours to free.
        // payloadSent counts per link: 100 bytes to three links add 300.
        if (enet_peer_send(l.peer, ch, packet) == 0) {
            sent = true;
            payloadSent += length;
        } else {
            enet_packet_destroy(packet);
        }
    }
    // Sent with the next receive that finds nothing more (or the next flush), so that a relay to
    // many connections leaves in one pass.
    if (sent) unflushed = true;
    return sent;
}

// Hands out one packet a call, in order of arrival, and services ENet when the inbox has run dry.
// Callers should go on until they get false, since that is when queued sends are flushed.
bool netEnetPeer::receive(netPacket& out) {
    if (inbox.empty()) pump();
    if (inbox.empty()) {
        if (unflushed && host) enet_host_flush(host);
        unflushed = false;
        return false;
    }
    out = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

// Takes what has arrived without waiting. The bound of 4096 events ends the call even when a fast
// sender keeps the socket full; the rest is left for the next call.
void netEnetPeer::pump() {
    if (!host) return;
    ENetEvent event;
    int guard = 0;
    while (guard++ < 4096 && enet_host_service(host, &event, 0) > 0) handleEvent(event);
}

void netEnetPeer::deliver(const netAddress& from, std::vector<uint8_t> data) {
    netPacket p;
    p.sender = from;
    p.data = std::move(data);
    inbox.push_back(std::move(p));
}

void netEnetPeer::handleEvent(ENetEvent& event) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        link* l = findLink(event.peer);
        if (l) return;  // our own attempt: it counts when the other end tells its view of us
        // One socket, one connection: the session knows a connection by its address and port,
        // so a second one from the same socket would be many to this peer and one to the
        // session, never counted or closed as what it is. It is dropped at once (its place is
        // free again); one being closed from before gives way to the new one.
        if (link* same = findIncoming(fromEnet(event.peer->address))) {
            if (!same->refused) {
                enet_peer_reset(event.peer);
                return;
            }
            // The peer pointer is kept because removeLink makes same invalid. A reset raises no
            // event, so the link has to be removed by hand.
            ENetPeer* closing = same->peer;
            enet_peer_reset(closing);
            removeLink(closing);
        }
        enet_peer_timeout(event.peer, 0, timeoutMs, timeoutMs);
        link in;
        in.peer = event.peer;
        in.address = fromEnet(event.peer->address);
        in.incoming = true;
        // The new link is not in links yet, and closing ones are left out: with maxIncoming 2, two
        // counted links make this one the refused third.
        int incoming = 0;
        for (const link& o : links)
            if (o.incoming && !o.refused) ++incoming;
        if (incoming >= maxIncoming) {
            // The refused link is kept so that its disconnection is recognised later and passes
            // without an event for the application. The delayed disconnection lets the notice out
            // first.
            in.refused = true;
            links.push_back(in);
            sendNotice(event.peer, {full});
            enet_peer_timeout(event.peer, 0, closingTimeoutMs, closingTimeoutMs);
            enet_peer_disconnect_later(event.peer, gracefulMark);
            return;
        }
        in.ready = true;
        links.push_back(in);
        std::vector<uint8_t> notice = {yourAddress};
        putAddress(notice, in.address);
        sendNotice(event.peer, notice);
        deliver(in.address, {netId::newIncomingConnection});
        return;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
        link* l = findLink(event.peer);
        if (!l) return;
        // A copy, because removeLink destroys the link that l points to.
        link gone = *l;
        removeLink(event.peer);
        // The full notice has already been reported, or this side did the closing, so no second
        // event follows.
        if (gone.refused) return;
        if (!gone.ready) {
            if (!gone.incoming) deliver(gone.address, {netId::connectionFailed});
            return;
        }
        bool graceful = event.data == gracefulMark;
        deliver(gone.address, {graceful ? netId::disconnectionNotification : netId::connectionLost});
        // The end that accepted the connections tells its remaining joiners who left. The gone
        // link is already out of links, so it is not written to.
        if (gone.incoming) {
            std::vector<uint8_t> notice = {graceful ? remoteGone : remoteLost};
            putAddress(notice, gone.address);
            for (link& o : links)
                if (o.incoming && o.ready && !o.refused) sendNotice(o.peer, notice);
        }
        return;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        // The event's packet is ours from here on, so each way out destroys it, and deliver gets a
        // copy of the bytes. The length test also makes reading data[0] below valid.
        const uint8_t* data = event.packet->data;
        size_t length = event.packet->dataLength;
        link* l = findLink(event.peer);
        if (!l || !length) {
            enet_packet_destroy(event.packet);
            return;
        }
        if (maximumMessageSize && length > maximumMessageSize) {
            enet_packet_destroy(event.packet);
            return;
        }
        if (event.channelID != noticeChannel) {
            if (l->ready && !l->refused) deliver(l->address, std::vector<uint8_t>(data, data + length));
            enet_packet_destroy(event.packet);
            return;
        }
        netAddress a;
        switch (data[0]) {
        case yourAddress:
            // This notice, not ENet's connect event, completes an own attempt: a full server also
            // lets ENet connect, and then sends full instead.
            if (!l->incoming && !l->ready && getAddress(data, length, 1, a)) {
                l->external = a;
                l->ready = true;
                // The other end learns in turn how this end sees it: a connection opened back
                // to a joiner tells the joiner its own address.
                std::vector<uint8_t> back = {yourAddress};
                putAddress(back, l->address);
                sendNotice(event.peer, back);
                deliver(l->address, {netId::connectionAccepted});
            } else if (l->incoming && l->ready && getAddress(data, length, 1, a)) {
                // The answer to the notice sent on accepting. It is stored without a reply, which
                // ends the exchange.
                l->external = a;
            }
            break;
        case full:
            // Marking the link refused keeps the disconnection that follows silent, so the
            // application hears of one outcome and not also of connectionFailed.
            if (!l->incoming && !l->ready && !l->refused) {
                l->refused = true;
                deliver(l->address, {netId::noFreeIncomingConnections});
            }
            break;
        case remoteGone:
        case remoteLost:
            // Accepted only over a link this peer opened. The event is queued under the address of
            // the one that left, not that of the messenger.
            if (!l->incoming && l->ready && getAddress(data, length, 1, a))
                deliver(a, {data[0] == remoteGone ? netId::remoteDisconnection : netId::remoteConnectionLost});
            break;
        default:
            break;
        }
        enet_packet_destroy(event.packet);
        return;
    }
    default:
        return;
    }
}

// The pointer is good until links next grows or shrinks.
netEnetPeer::link* netEnetPeer::findLink(ENetPeer* peer) {
    for (link& l : links)
        if (l.peer == peer) return &l;
    return nullptr;
}

// An address can have two links, one incoming and one opened from here; the one added first is
// found.
netEnetPeer::link* netEnetPeer::findLink(const netAddress& address) {
    for (link& l : links)
        if (l.address == address) return &l;
    return nullptr;
}

const netEnetPeer::link* netEnetPeer::findLink(const netAddress& address) const {
    for (const link& l : links)
        if (l.address == address) return &l;
    return nullptr;
}

netEnetPeer::link* netEnetPeer::findIncoming(const netAddress& address) {
    for (link& l : links)
        if (l.incoming && l.address == address) return &l;
    return nullptr;
}

void netEnetPeer::removeLink(ENetPeer* peer) {
    links.erase(std::remove_if(links.begin(), links.end(), [peer](const link& l) { return l.peer == peer; }),
                links.end());
}

// Flushed at once, while send leaves its packets for the next idle receive or flush.
void netEnetPeer::sendNotice(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, noticeChannel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host);
}

void netEnetPeer::closeConnection(const netAddress& target, bool notify) {
    // Every connection with that address goes (an incoming one and one this peer opened).
    std::vector<ENetPeer*> peers;
    // The peers are collected first because removeLink changes links, which must not happen while
    // looping over it.
    for (const link& l : links)
        if (l.address == target) peers.push_back(l.peer);
    for (ENetPeer* p : peers) {
        link* l = findLink(p);
        // One already being closed with its notice goes on closing.
        if (notify && l->refused) continue;
        if (notify && p->state == ENET_PEER_STATE_CONNECTED) {
            // The link stays until the other end confirms, but no longer counts. What was sent to
            // it before (a kick's text) leaves first; an end that never confirms gives the place
            // back after closingTimeoutMs.
            l->refused = true;
            enet_peer_timeout(p, 0, closingTimeoutMs, closingTimeoutMs);
            enet_peer_disconnect_later(p, gracefulMark);
        } else {
            // A reset sends nothing, so the other end finds out by its own time-out. It raises no
            // event here either, hence the direct removal.
            enet_peer_reset(p);
            removeLink(p);
        }
    }
    if (!peers.empty()) enet_host_flush(host);
}

// Unassigned when there is no link or the other end has not yet told its view.
netAddress netEnetPeer::externalAddress(const netAddress& towards) const {
    const link* l = findLink(towards);
    return l ? l->external : netAddress();
}

// Goes out raw on the host's own socket, so it carries the port the connections use and answers
// come back to the intercept hook.
bool netEnetPeer::sendOffline(const netAddress& to, const std::vector<uint8_t>& bytes) {
    if (!host) return false;
    ENetAddress e = toEnet(to);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    return enet_socket_send(host->socket, &e, &buffer, 1) >= 0;
}

void netEnetPeer::advertise(const std::string& hostName, uint16_t port, const uint8_t* data, size_t length) {
    netAddress to;
    if (!netResolve(hostName, port, to)) return;
    const std::vector<uint8_t> frame = netOfflineFrame::encode(netOfflineFrame::advertise, 0, data, length);
    if (sendOffline(to, frame)) return;
    // A broadcast that cannot leave (no network route) still reaches the programs on this
    // computer through the loopback network.
    const netAddress loopback = netAddress::make(loopbackBroadcast, port);
    if (hostName == "255.255.255.255" && to != loopback) sendOffline(loopback, frame);
}

// 0 brings back ENet's defaults. With a limit of 1000 bytes, a connection may keep 4000 waiting.
void netEnetPeer::setMaximumMessageSize(size_t bytes) {
    netPeer::setMaximumMessageSize(bytes);
    if (!host) return;
    host->maximumPacketSize = bytes ? bytes : size_t(ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE);
    // What a connection may keep waiting in fragments and undelivered packets.
    host->maximumWaitingData = bytes ? 4 * bytes : size_t(ENET_HOST_DEFAULT_MAXIMUM_WAITING_DATA);
}

// The frame carries the sending time, which the pong returns unchanged, so a round trip can be
// worked out without keeping a list of pings.
void netEnetPeer::ping(const std::string& hostName, uint16_t port) {
    netAddress to;
    if (!netResolve(hostName, port, to)) return;
    sendOffline(to, netOfflineFrame::encode(netOfflineFrame::ping, platformClock::milliseconds(), nullptr, 0));
}

void netEnetPeer::setOfflinePingResponse(const uint8_t* data, size_t length) {
    pingResponse.assign(data, data + std::min(length, netOfflineFrame::maxData));
}

void netEnetPeer::onOfflineDatagram(const netAddress& from, const uint8_t* data, size_t length) {
    netOfflineFrame::kind kind;
    uint32_t time = 0;
    std::vector<uint8_t> payload;
    if (!netOfflineFrame::decode(data, length, kind, time, payload)) return;
    switch (kind) {
    case netOfflineFrame::ping:
        // The limit goes by the sender's IP and leaves out its port, so several programs at one
        // address share it.
        if (replyLimit.allow(from.ip, int64_t(platformClock::milliseconds())))
            sendOffline(from, netOfflineFrame::encode(netOfflineFrame::pong, time, pingResponse.data(), pingResponse.size()));
        return;
    case netOfflineFrame::pong: {
        // Laid out as the id, the four bytes of the echoed time with the low byte first, then the
        // other end's response data.
        std::vector<uint8_t> packet = {netId::pong};
        for (int i = 0; i < 4; ++i) packet.push_back(uint8_t(time >> (8 * i)));
        packet.insert(packet.end(), payload.begin(), payload.end());
        deliver(from, std::move(packet));
        return;
    }
    case netOfflineFrame::advertise: {
        std::vector<uint8_t> packet = {netId::advertiseSystem};
        // An advertisement without data still gets one zero byte after the id, so the packet is at
        // least two bytes long.
        if (payload.empty()) packet.push_back(0);
        packet.insert(packet.end(), payload.begin(), payload.end());
        deliver(from, std::move(packet));
        return;
    }
    }
}

void netEnetPeer::flush() {
    if (host) enet_host_flush(host);
    unflushed = false;
}

// ENet's own total for the present host: 0 without one, and starting over with each startup.
uint64_t netEnetPeer::wireBytesSent() const { return host ? host->totalSentData : 0; }

uint64_t netEnetPeer::wireDatagrams() const {
    return host ? uint64_t(host->totalSentPackets) + uint64_t(host->totalReceivedPackets) : 0;
}

// index counts IPv4 addresses in the order the system lists them, loopback included; past the last
// one, or when the list cannot be read, the result is empty.
std::string netEnetPeer::localIp(int index) const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::string();
    std::string found;
    int i = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (i++ == index) {
            found = netDotted(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeifaddrs(list);
    return found;
}

// A facilitator without a ready link is passed over and the plain connection is still tried. The
// result means the same as that of connect.
bool netEnetPeer::facilitatedConnect(const std::string& hostName, uint16_t port, const netAddress& facilitator) {
    netAddress target;
    if (!host || !netResolve(hostName, port, target)) return false;
    // The facilitator is told whom this peer wants to reach, so that it can ask the other end to
    // open its side; then the connection is tried from here.
    if (link* f = findLink(facilitator)) {
        if (f->ready) {
            std::vector<uint8_t> notice = {facilitate};
            putAddress(notice, target);
            sendNotice(f->peer, notice);
        }
    }
    return connect(hostName, port);
}
