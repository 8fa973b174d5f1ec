#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/model/zarnModelSelection.h"
#include "app/recorder/vxFlightRecorderFrame.h"
#include "engine/core/simVersion.h"

class vxFlightRecorderModel;

// The title, pilot name and description given to a save ("My recording", "Corvane pilot" and
// "No description" unless given).
struct vxRecordingSaveInfo {
    vxRecordingSaveInfo() = default;
    vxRecordingSaveInfo(const std::string& t, const std::string& p, const std::string& d)
        : title(t), pilotName(p), description(d) {}
    std::string title = "My recording", pilotName = "Corvane pilot", description = "No description";
};

// The uncompressed header of a ".vxr" file: what the recordings dialogs list without inflating
// the body.
class vxRecordingHeader {
public:
    // A fresh header: both sizes and the length 0, the running program's version, empty texts
    // and no models or flying sites.
    vxRecordingHeader();

    // What the dialogs show, read through these. A model index out of range gives a selection
    // with an empty model name (variant and scheme "Default"); a flying-site index out of range
    // gives an empty name.
    std::string getTitle() const { return title; }
    std::string getPilotName() const { return pilotName; }
    std::string getDescription() const { return description; }
    zarnModelSelection getModel(int index) const;
    std::string getFlyingSite(int index) const;
    int getModelCount() const { return static_cast<int>(models.size()); }
    int getFlyingSiteCount() const { return static_cast<int>(flyingSites.size()); }

    // Header fields in file order; false (the header unchanged) when the bytes end early, a
    // count is negative or larger than the bytes left could hold, or a text has no NUL.
    bool read(const std::string& bytes, size_t& offset);
    // Reads the header from an open file positioned at its start; nothing without a file.
    bool read(FILE* file);
    void write(std::string& out) const;
    bool write(FILE* file) const;
    // 608 + 32 S + 96 M.
    size_t size() const { return 608 + 32 * flyingSites.size() + 96 * models.size(); }

    int32_t uncompressedSize = 0, compressedSize = 0;
    simVersion version;
    float length = 0;
    std::string title, pilotName, description;
    std::vector<zarnModelSelection> models;
    std::vector<std::string> flyingSites;
};

// A recording's content: what the compressed body of a ".vxr" file holds.
struct vxRecordingBody {
    vxRecordingBody();
    ~vxRecordingBody();
    vxRecordingBody(vxRecordingBody&&) noexcept;
    vxRecordingBody& operator=(vxRecordingBody&&) noexcept;

    float length = 0, inPoint = 0, outPoint = 0;
    std::vector<std::unique_ptr<vxFlightRecorderModel>> models;
    std::vector<vxFlightRecorderFlyingSite> flyingSites;
    std::vector<vxFlightRecorderMessage> messages;
    std::string commentaryFolder, commentaryFile;
};

namespace vxRecordingFile {
// The largest body a reader inflates, and the largest inflation ratio it accepts (zlib cannot
// compress better than about 1032 to 1). The recorder stops recording before its body would
// pass this size.
constexpr int64_t maximumBodySize = 512 * 1024 * 1024;
constexpr int64_t maximumRatio = 1100;
// The most nodes a frame may hold: a model's geometry has a few dozen, and a frame of more nodes
// than this is damaged.
constexpr int32_t maximumNodes = 1024;
// A recording read from a body takes at most this many times the body's size in memory (what the
// reader allocates for it is counted before it is allocated); a body that would take more is
// refused. An absent node costs one byte in the body and a whole node in memory: this is what
// keeps a small file from taking gigabytes.
constexpr int64_t memoryMultiple = 4;
// Everything reading a file allocates, the inflation buffer (1.5 times the announced body) and
// the recording together, stays within this many times the body.
constexpr int64_t loadMultiple = 6;

// The body's size: 16 + model blocks + 4 + 40 per span + 4 + 520 per message + 512.
size_t bodySize(const vxRecordingBody& body);
// The size of one frame in a body: 107 + 12 per sound + 109 per present node and 1 per absent.
size_t frameSize(const vxFlightRecorderFrame_modelState& frame);
// The body's size without the models' frames (what the recorder adds to the frames it counted).
size_t bodySizeWithoutFrames(const vxRecordingBody& body);
size_t bodySizeWithoutFrames(const std::vector<std::unique_ptr<vxFlightRecorderModel>>& models, size_t spans,
                             size_t messages);
std::string writeBody(const vxRecordingBody& body);
// Reads a whole body. False (with the reason) when a count or length does not fit in what is
// left, a count or time is negative or not finite, frame times go backwards, a present flag is
// neither 0 nor 1, a text fills its field without a NUL, a name from the file would leave its
// folder, a frame holds more than maximumNodes nodes, or the recording would take more than
// memoryMultiple times the body's size in memory.
bool readBody(const std::string& bytes, vxRecordingBody& body, std::string& reason);
bool readBody(const char* bytes, size_t size, vxRecordingBody& body, std::string& reason);
// The same with the memory the recording may take given in bytes.
bool readBodyWithin(const char* bytes, size_t size, uint64_t memoryBudget, vxRecordingBody& body,
                    std::string& reason);
// A whole file: the header followed by the compressed body.
// A file of the header given and the body bytes given: the body is deflated behind the header,
// whose two sizes are set from it. False (out unchanged) when deflating fails.
bool packBody(const std::string& plain, vxRecordingHeader header, std::string& out);
bool compose(const vxRecordingBody& body, const vxRecordingSaveInfo& info, const simVersion& version,
             std::string& out);
// Reads a whole file; false with the reason it failed, which the log and the pilot are both
// given ("decompression failed" for a body that is missing or does not inflate).
bool parse(const std::string& bytes, vxRecordingHeader& header, vxRecordingBody& body, std::string& reason);
// The header of a recording: header fields and the list of distinct sites and selections.
vxRecordingHeader makeHeader(const vxRecordingBody& body, const vxRecordingSaveInfo& info, const simVersion& version);
}  // namespace vxRecordingFile
