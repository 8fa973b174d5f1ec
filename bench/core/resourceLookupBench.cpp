// Cost of a cache lookup by name (getResource, 256 lists by the first byte) against a plain
// search of one list of the same resources. Prints nanoseconds per lookup and the ratio.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/simResource.h"
#include "engine/core/simResources.h"

namespace {

// Steady clock, so a change of the system time cannot bend an interval; only the difference of two
// calls means anything.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct benchResource : simResource {
    using simResource::simResource;
};

}  // namespace

int main() {
    simResources cache;
    std::vector<simResource*> plain;
    const char* stems[] = {"grass", "sky", "runway", "pitts", "tree", "hangar", "cloud", "water", "font", "button"};
    for (int i = 0; i < 2000; ++i) {
        // The running number keeps the names unique: i = 27 gives "bwater27.dds".
        std::string name = std::string(1, static_cast<char>('a' + i % 26)) + stems[i % 10] + std::to_string(i) + ".dds";
        plain.push_back(new benchResource(nullptr, "/bench/" + name, ""));
    }
    std::vector<std::string> wanted;
    // Every seventh resource, 286 names spread over the whole list, spelled as getName returns
    // them so that the plain search can match them exactly.
    for (int i = 0; i < 2000; i += 7) wanted.push_back(plain[i]->getName());

    const int rounds = 200;
    // Volatile, so that the compiler cannot drop lookups whose results are otherwise unused.
    volatile size_t found = 0;
    double start = secondsNow();
    for (int r = 0; r < rounds; ++r)
        for (const auto& n : wanted) found += cache.getResource(n, false) != nullptr;
    double ours = secondsNow() - start;

    start = secondsNow();
    // Searches from the front and stops at the first match, so wanted[k] costs 7k + 1 comparisons,
    // about 1000 on average.
    for (int r = 0; r < rounds; ++r)
        for (const auto& n : wanted)
            for (auto* res : plain)
                if (res->getName() == n) {
                    ++found;
                    break;
                }
    double baseline = secondsNow() - start;

    // 200 rounds of 286 names, 57200 lookups for either side.
    double lookups = static_cast<double>(rounds) * wanted.size();
    std::printf("resource lookup, 2000 cached: getResource %.1f ns, plain list %.1f ns, ratio %.3f (found %zu)\n",
                ours / lookups * 1e9, baseline / lookups * 1e9, ours / baseline, static_cast<size_t>(found));
    cache.collectGarbage(true);
    return 0;
}
