/*
 * Fetches objects over one HTTP connection and feeds the body to a sink, a file or a memory
 * buffer, through one shared transfer template. connect must succeed first; a get then goes
 * through head, slices and finish before it returns, with the progress and wait callbacks called
 * from within. Those callbacks stop a transfer through the cancelled flag, which is checked after
 * the head and after each slice.
 */
#include "engine/core/simInternetConnection.h"

#include <cmath>
#include <cstdio>

#include "platform/files/platformFiles.h"
#include "platform/http/platformHttp.h"

simInternetConnection::simInternetConnection() : http(new platformHttpConnection()) {}

simInternetConnection::~simInternetConnection() { reset(); }

void simInternetConnection::setTimeouts(long connectSeconds, long stallSeconds) {
    http->setTimeouts(connectSeconds, stallSeconds);
}

void simInternetConnection::setCertificateAuthorities(const std::string& path) { http->setCertificateAuthorities(path); }

long simInternetConnection::connectionsOpened() const { return http->connectionsOpened(); }

// host is set before the attempt and cleared again by reset on failure, so a failed attempt leaves
// no host behind; the reason stays in lastError.
bool simInternetConnection::connect(const std::string& serverAddress) {
    reset();
    host = serverAddress;
    // Reaching the server counts as a transfer: the wait callback runs while it takes.
    cancelled = false;
    transferring = true;
    const bool opened = http->open(serverAddress, lastError);
    transferring = false;
    if (!opened) {
        std::string reason = lastError;
        reset();
        lastError = reason;
        return false;
    }
    return true;
}

void simInternetConnection::setProgressCallback(progressFunction callback, int userData, float threshold) {
    progressCallback = callback;
    progressUserData = userData;
    progressThreshold = threshold;
}

void simInternetConnection::setWaitCallback(waitFunction callback, int userData, long intervalMs) {
    waitCallback = callback;
    waitUserData = userData;
    if (!callback) {
        http->setWaiter(nullptr, intervalMs);
        return;
    }
    // The waiter looks up waitCallback at each call and returns false once cancelled is set, so a
    // cancel can be noticed while no data arrives.
    http->setWaiter(
        [this] {
            if (waitCallback && transferring) waitCallback(this, waitUserData);
            return !cancelled;
        },
        intervalMs);
}

void simInternetConnection::setTransferDeadline(double seconds) { http->setDeadline(seconds); }

void simInternetConnection::cancel() {
    // Outside a transfer the call is ignored, so wasCancelled keeps telling how the last one
    // ended.
    if (transferring) cancelled = true;
}

void simInternetConnection::reset() {
    http->close();
    host.clear();
    progress = 0;
    contentLength = 0;
}

// One GET: the sink opens on the head (open(length) -> bool), takes each slice
// (write(bytes, count) -> bool) and ends (finish(ok) -> bool).
template <typename Sink>
bool simInternetConnection::transfer(const std::string& objectName, int64_t maxBytes, Sink&& sink) {
    cancelled = false;
    lastError.clear();
    progress = 0;
    contentLength = 0;
    // This return comes before the sink is opened or finished, so getToFile leaves an existing
    // file alone here.
    if (!http->isOpen()) {
        lastError = "not connected";
        return false;
    }
    float lastReported = 0;
    int64_t received = 0;
    bool sinkFailed = false;
    transferring = true;
    // progress follows each slice, but the callback runs only when the fraction has moved by the
    // threshold since the last report. With 0.01 and a body of 1048576 bytes a slice is about
    // 0.00098, so the callback runs after 11 slices, then after 22.
    auto report = [&](float fraction) {
        progress = fraction;
        if (progressCallback && std::fabs(fraction - lastReported) >= progressThreshold) {
            progressCallback(this, fraction, progressUserData);
            lastReported = fraction;
        }
    };
    auto onHead = [&](int64_t length) {
        contentLength = length > 0 ? length : 0;
        if (!sink.open(contentLength)) {
            sinkFailed = true;
            return false;
        }
        // Reported whatever the threshold is, so that the caller hears of the start.
        if (progressCallback) progressCallback(this, 0.0f, progressUserData);
        return !cancelled;
    };
    auto onSlice = [&](const char* bytes, size_t count) {
        // One delivery may hold several slices: 2500 bytes become 1024, 1024 and 452, each with
        // its own progress update and cancel check.
        while (count > 0) {
            size_t n = count < sliceSize ? count : sliceSize;
            if (!sink.write(bytes, n)) {
                sinkFailed = true;
                return false;
            }
            bytes += n;
            count -= n;
            received += static_cast<int64_t>(n);
            // Without a length the fraction stays 0 until the end.
            float fraction = contentLength > 0 ? static_cast<float>(static_cast<double>(received) / contentLength) : 0.0f;
            report(fraction > 1.0f ? 1.0f : fraction);
            if (cancelled) return false;
        }
        return true;
    };
    std::string error;
    platformHttpConnection::result r = http->get(objectName, maxBytes, onHead, onSlice, error);
    // Cleared before the final report, so a cancel from that callback no longer changes the
    // outcome.
    transferring = false;
    if (r == platformHttpConnection::ok && contentLength == 0 && received > 0) report(1.0f);
    // A cancel counts as success and keeps what has arrived; wasCancelled tells it apart from a
    // whole body. sinkFailed rules out success even if cancel was called as well.
    bool good = r == platformHttpConnection::ok || (r == platformHttpConnection::stopped && cancelled && !sinkFailed);
    if (sinkFailed) lastError = sink.error;
    else if (r == platformHttpConnection::failed) lastError = error;
    // finish runs after success and failure alike, since it closes the file or discards partial
    // data.
    return sink.finish(good) && good;
}

namespace {

// The file is opened only when the head has arrived, so a request that fails earlier leaves an
// existing file at the path untouched.
struct fileSink {
    std::string path;
    std::FILE* file = nullptr;
    // Stays true after file is set to null: finish deletes only what this sink has created or
    // truncated.
    bool opened = false;
    std::string error;
    bool open(int64_t) {
        file = std::fopen(path.c_str(), "wb");
        if (!file) error = "cannot write \"" + path + "\"";
        opened = file != nullptr;
        return opened;
    }
    bool write(const char* bytes, size_t n) {
        if (std::fwrite(bytes, 1, n, file) == n) return true;
        error = "writing \"" + path + "\" failed (is the disk full?)";
        return false;
    }
    bool finish(bool good) {
        // fclose writes out buffered bytes, so a full disk may show only here and turn a good
        // transfer into a failed one.
        if (file && std::fclose(file) != 0 && good) {
            error = "writing \"" + path + "\" failed (is the disk full?)";
            good = false;
        }
        file = nullptr;
        // A failed transfer leaves no file behind.
        if (!good && opened) platformFiles::deleteFile(path);
        return good;
    }
};

// Writes straight into the caller's vector; a length of 0 reserves nothing and the vector grows as
// slices arrive.
struct memorySink {
    std::vector<char>& out;
    std::string error;
    bool open(int64_t length) {
        out.clear();
        out.reserve(static_cast<size_t>(length));
        return true;
    }
    bool write(const char* bytes, size_t n) {
        out.insert(out.end(), bytes, bytes + n);
        return true;
    }
    bool finish(bool good) {
        if (!good) out.clear();
        return good;
    }
};

}  // namespace

bool simInternetConnection::getToFile(const std::string& objectName, const std::string& localPath, int64_t maxBytes) {
    fileSink sink;
    sink.path = localPath;
    bool good = transfer(objectName, maxBytes, sink);
    // An error raised in finish comes after transfer has set lastError, so it is fetched from the
    // sink here.
    if (!good && lastError.empty()) lastError = sink.error;
    return good;
}

bool simInternetConnection::getToMemory(const std::string& objectName, std::vector<char>& out, int64_t maxBytes) {
    // Needed because transfer returns without touching the sink when there is no connection.
    out.clear();
    memorySink sink{out, std::string()};
    return transfer(objectName, maxBytes, sink);
}
