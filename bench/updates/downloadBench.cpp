// A 50 MB update package downloaded from a loopback server: through the simulator's connection
// (1024-byte slices, the downloads' progress callback at every 0.25 %, then the SHA-256 check of
// the file) against libcurl's own transfer of the same file into a file. Prints the throughput
// of both and the ratio ours / baseline (the aim is at least 0.8).
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/updates/vxUpdatePackageCheck.h"
#include "engine/core/simInternetConnection.h"
#include "tests/support/httpTestServer.h"
#include <cstdlib>
#include <unistd.h>

namespace {

// The shift makes 50 << 20 = 52,428,800 bytes, and shifting back by 20 at the end prints 50.
const size_t packageBytes = 50u << 20;
// Counts over every run of our download, the untimed first one included, so the report divides by
// rounds + 1 = 5.
int callbacks = 0;

void onProgress(simInternetConnection*, float, int) { ++callbacks; }

// fwrite returns whole items, so multiplying by size gives bytes. libcurl compares that with what
// it handed over, and a smaller number ends the transfer with a write error.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main() {
    testSupport::httpTestServer server;
    const std::string body = testSupport::httpTestServer::patternBody(packageBytes);
    const std::string expectedHash = vxUpdatePackageCheck::sha256(body.data(), body.size());
    server.route("/files/big.crv", {200, body});
    // mkdtemp writes the folder's real name over the six X characters, so this must be a writable
    // array.
    char folder[] = "/tmp/corvaneBenchXXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string ourFile = std::string(folder) + "/ours.crv", plainFile = std::string(folder) + "/plain.crv";

    simInternetConnection connection;
    if (!connection.connect(server.address())) {
        std::fprintf(stderr, "cannot connect: %s\n", connection.getLastError().c_str());
        return 1;
    }
    connection.setProgressCallback(&onProgress, 0, 0.0025f);
    auto ours = [&] {
        std::string hash;
        if (!connection.getToFile("/files/big.crv", ourFile, packageBytes + 1024) ||
            !vxUpdatePackageCheck::fileSha256(ourFile, hash) || hash != expectedHash) {
            std::fprintf(stderr, "our download failed: %s\n", connection.getLastError().c_str());
            std::exit(1);
        }
    };
    // One handle serves all the baseline rounds, so libcurl can keep its connection open between
    // them when the server allows it.
    CURL* curl = curl_easy_init();
    const std::string url = server.address() + "/files/big.crv";
    auto baseline = [&] {
        std::FILE* f = std::fopen(plainFile.c_str(), "wb");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
        CURLcode code = curl_easy_perform(curl);
        // Closing flushes the buffered data inside the timed part, and it comes before the result
        // check so that both outcomes close the file.
        std::fclose(f);
        if (code != CURLE_OK) {
            std::fprintf(stderr, "plain download failed: %s\n", curl_easy_strerror(code));
            std::exit(1);
        }
    };
    // One untimed run of each side keeps first-use costs out of the sums.
    ours();
    baseline();
    double oursSeconds = 0, baselineSeconds = 0;
    const int rounds = 4;
    for (int i = 0; i < rounds; ++i) {
        // The two sides alternate within a round, so a slow spell of the machine tends to touch
        // both. The reading b ends one span and starts the other.
        double a = now();
        ours();
        double b = now();
        baseline();
        double c = now();
        oursSeconds += b - a;
        baselineSeconds += c - b;
    }
    curl_easy_cleanup(curl);
    std::remove(ourFile.c_str());
    std::remove(plainFile.c_str());
    rmdir(folder);
    // Four timed rounds of 50 MB make 200 MB for each side.
    const double mb = double(packageBytes) / (1 << 20) * rounds;
    const double oursRate = mb / oursSeconds, baselineRate = mb / baselineSeconds;
    std::printf("update download of %zu MB over loopback, %d progress calls a download\n", packageBytes >> 20,
                callbacks / (rounds + 1));
    std::printf("  connection with progress and SHA-256 %.0f MB/s, plain libcurl to a file %.0f MB/s, ratio %.3f\n",
                oursRate, baselineRate, oursRate / baselineRate);
    return 0;
}
