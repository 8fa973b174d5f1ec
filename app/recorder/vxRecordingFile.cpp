/*
 * Turns a flight recording into the bytes of a file and back: an uncompressed header followed by
 * one deflated body. Saving runs from compose through writeBody and makeHeader to packBody, which
 * fills in the header's two sizes once the body is deflated. Loading runs from parse through the
 * header, the size checks and the inflation to readBodyWithin. The writers, the readers and the
 * size functions spell out the same layout separately, so a changed field has to change in all
 * three. Readers build their result in locals and hand it over after the last check has passed.
 */
#include "app/recorder/vxRecordingFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/controls/vxByteStream.h"
#include "app/model/zarnModelNames.h"
#include "app/recorder/vxFlightRecorderModel.h"
#include "engine/core/simApplication.h"
#include "engine/core/utils.h"

// These four are defined here because the header only forward-declares vxFlightRecorderModel:
// destroying or moving the unique_ptrs in models needs the complete type, which this file
// includes.
vxRecordingBody::vxRecordingBody() = default;
vxRecordingBody::~vxRecordingBody() = default;
vxRecordingBody::vxRecordingBody(vxRecordingBody&&) noexcept = default;
vxRecordingBody& vxRecordingBody::operator=(vxRecordingBody&&) noexcept = default;

vxRecordingHeader::vxRecordingHeader() {
    // Without an application the version keeps the value simVersion gives itself, so a header can
    // also be made before the application exists.
    if (g_application) version = g_application->getVersion();
}

zarnModelSelection vxRecordingHeader::getModel(int index) const {
    // The index is checked while it is still signed; cast to size_t first, -1 would turn into a
    // huge index.
    if (index < 0 || index >= getModelCount()) return zarnModelSelection();
    return models[size_t(index)];
}

std::string vxRecordingHeader::getFlyingSite(int index) const {
    if (index < 0 || index >= getFlyingSiteCount()) return std::string();
    return flyingSites[size_t(index)];
}

namespace {

// Reads the fields of a recording and stops at the first that does not fit: the first failure's
// reason stays, and every later read answers zero. What the reader is about to allocate for the
// recording is charged first against a budget, so that a small body cannot make it take memory
// out of proportion to its size.
class checkedReader {
public:
    // The reader keeps a pointer to the bytes and does not copy them, so they have to outlive it.
    // Without a budget argument the limit is the largest uint64_t, which is how headers are read.
    checkedReader(const char* bytes, size_t size, size_t offset, uint64_t memoryBudget = UINT64_MAX)
        : data(bytes), length(size), position(offset), budget(memoryBudget) {}
    checkedReader(const std::string& bytes, size_t offset) : checkedReader(bytes.data(), bytes.size(), offset) {}

    // The comparison comes first because an offset beyond the end would make the unsigned
    // subtraction wrap to a huge remainder.
    size_t remaining() const { return position <= length ? length - position : 0; }
    size_t offset() const { return position; }
    bool ok() const { return reason.empty(); }
    // Moving the position to the end leaves nothing for later reads, and returning false lets a
    // caller write "return in.fail(...)". The text must not be empty, since an empty reason is
    // what ok() takes for success.
    bool fail(const std::string& why) {
        if (reason.empty()) reason = why;
        position = length;
        return false;
    }
    // Room for count records of each bytes in memory; false (and the read fails) when the
    // recording would pass its budget.
    bool charge(uint64_t count, uint64_t each) {
        if (!ok()) return false;
        // Dividing instead of multiplying keeps a huge count from overflowing. With a budget of
        // 1000, 900 already charged and 40 bytes each, 100 / 40 gives 2, so two records pass and
        // three are refused. charged never exceeds budget, so the subtraction cannot wrap.
        if (each != 0 && count > (budget - charged) / each)
            return fail("the recording would take more memory than its size allows");
        charged += count * each;
        return true;
    }
    uint64_t chargedBytes() const { return charged; }

    bool bytes(void* out, size_t n) {
        if (!ok() || remaining() < n) {
            // The output is cleared even on failure because int32() and byte() use their buffer
            // without looking at the result; this is what makes a failed read answer zero.
            std::memset(out, 0, n);
            return fail("the recording ends early");
        }
        std::memcpy(out, data + position, n);
        position += n;
        return true;
    }
    int32_t int32() {
        uint8_t b[4];
        bytes(b, 4);
        // The lowest byte comes first whatever the machine's own order: 01 02 00 00 gives 1 + 2 *
        // 256 = 513. Each byte is widened to uint32_t before its shift so that the top one does
        // not shift into an int's sign bit.
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    uint8_t byte() {
        uint8_t b = 0;
        bytes(&b, 1);
        return b;
    }
    // A finite float.
    float number() {
        int32_t bits = int32();
        float f;
        // The bits are copied, not converted: the integer is the float's stored pattern.
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) {
            fail("a number is not finite");
            return 0;
        }
        return f;
    }
    // A finite time of 0 or more.
    float time() {
        float t = number();
        // NaN and infinity have already become 0 in number(). A negative time is still returned,
        // so callers have to look at ok() before they use the result.
        if (t < 0) fail("a time is negative");
        return t;
    }
    // A count of 0 or more whose records (at least minimumEach bytes each) fit in what is left.
    size_t count(size_t minimumEach) {
        // After an earlier failure this is 0, so the loops that depend on a count do not run.
        int32_t n = int32();
        if (n < 0) {
            fail("a count is negative");
            return 0;
        }
        // This bounds a count before anything is allocated for it. With 100 bytes left and records
        // of at least 40, a count of 3 needs 120 and is refused. The product is taken in 64 bits
        // so that it cannot wrap where size_t is narrower.
        if (uint64_t(n) * minimumEach > remaining()) {
            fail("a count is larger than the recording holds");
            return 0;
        }
        return size_t(n);
    }
    // A fixed-width text: the characters up to the NUL that ends it. A writer always leaves
    // room for the NUL, so a field without one is damaged and the recording is refused.
    std::string text(size_t width) {
        if (!ok() || remaining() < width) {
            fail("the recording ends early");
            return std::string();
        }
        const char* p = data + position;
        size_t n = 0;
        while (n < width && p[n] != 0) ++n;
        // A field of 32 therefore carries at most 31 characters.
        if (n == width) {
            fail("a text is not terminated");
            return std::string();
        }
        // The whole field is skipped, not just the characters found, since the next field starts
        // at a fixed distance; what follows the NUL is ignored.
        position += width;
        return std::string(p, n);
    }
    // A text that names a file: empty, or a name that stays inside its folder.
    std::string name(size_t width) {
        std::string t = text(width);
        // The reason goes to the log and the screen: the name's control bytes as blanks.
        if (!t.empty() && !zarnModelNames::isUsable(t)) fail("a name leaves its folder: " + utils::blankControlBytes(t));
        return t;
    }
    simVector3 vector() {
        simVector3 v;
        v.x = number();
        v.y = number();
        v.z = number();
        return v;
    }
    simColour colour() {
        simColour c;
        c.red = int32();
        c.green = int32();
        c.blue = int32();
        c.alpha = int32();
        // The last 16 bytes are the four floats writeColour derives from the integers. They are
        // stepped over, and the integers alone decide the colour.
        uint8_t ignored[16];
        bytes(ignored, 16);
        return c;
    }

    // Empty as long as nothing has failed; readBodyWithin passes it on to its caller.
    std::string reason;

private:
    const char* data;
    size_t length;
    size_t position;
    uint64_t budget;
    // The running total of what has been charged. It only grows, so the budget covers the whole
    // recording and not one list at a time.
    uint64_t charged = 0;
};

// A text in memory: the string and, past what it holds in place, its characters.
uint64_t textMemory(const std::string& t) {
    // Half the size of the string object stands in for what it holds in place. Where that object
    // is 32 bytes, 15 characters add nothing and 16 add 17, the NUL included. Callers that have
    // already charged the record holding the string subtract sizeof(std::string) again.
    return sizeof(std::string) + (t.size() >= sizeof(std::string) / 2 ? t.size() + 1 : 0);
}

void writeVector(vxByteWriter& out, const simVector3& v) {
    out.writeFloat(v.x);
    out.writeFloat(v.y);
    out.writeFloat(v.z);
}

void writeColour(vxByteWriter& out, const simColour& c) {
    out.writeInt32(c.red);
    out.writeInt32(c.green);
    out.writeInt32(c.blue);
    out.writeInt32(c.alpha);
    // The same colour once more as fractions, 255 becoming 1.0. They belong to the layout and fill
    // the 32 bytes a colour takes, although checkedReader::colour() skips them.
    out.writeFloat(float(c.red) / 255.0f);
    out.writeFloat(float(c.green) / 255.0f);
    out.writeFloat(float(c.blue) / 255.0f);
    out.writeFloat(float(c.alpha) / 255.0f);
}

// The fixed part is the time, the node count and the sound count, then the packed aircraft state,
// position, velocity, three further values and two status bytes. It is also the least a frame can
// take, which is why readModel checks its frame count against it.
constexpr size_t frameFixedSize = 4 + 4 + 4 + vxAircraftState::packedSize + 12 + 12 + 12 + 2;  // 107
// Four names of 32 make 128; the kind, two times, the scale and the four list counts add 8 * 4 =
// 32.
constexpr size_t modelFixedSize = 160;
// Two times (8), three vectors (36), a colour (32) and four numbers (16).
constexpr size_t particleSize = 92;
// Two times (8), the kind byte and three vectors (36).
constexpr size_t waterEffectSize = 45;

void writeFrame(vxByteWriter& out, const vxFlightRecorderFrame_modelState& f) {
    out.writeFloat(f.time);
    out.writeInt32(int32_t(f.nodes.size()));
    for (const auto& node : f.nodes) {
        out.writeByte(node.present ? 1 : 0);
        // An absent node is its flag byte alone. A present one goes on with 12 bytes of pivot, 64
        // of matrix and 32 of colour, which makes the 109 that frameSize counts.
        if (!node.present) continue;
        writeVector(out, node.pivot);
        for (int i = 0; i < 16; ++i) out.writeFloat(node.matrix.data()[i]);
        writeColour(out, node.colour);
    }
    out.writeInt32(int32_t(f.sounds.size()));
    for (const auto& s : f.sounds) {
        out.writeInt32(s.slot);
        out.writeInt32(s.volume);
        out.writeInt32(s.pitch);
    }
    uint8_t packed[vxAircraftState::packedSize];
    size_t at = 0;
    f.objectState.aircraftState.pack(packed, at);
    out.bytes.append(reinterpret_cast<const char*>(packed), sizeof packed);
    writeVector(out, f.objectState.position);
    writeVector(out, f.objectState.velocity);
    for (uint32_t v : f.objectState.further) out.writeInt32(int32_t(v));
    out.writeByte(f.objectState.status[0]);
    out.writeByte(f.objectState.status[1]);
}

bool readFrame(checkedReader& in, vxFlightRecorderFrame_modelState& f) {
    f.time = in.time();
    // The minimum is 1 because an absent node takes a single byte. That check alone would let a
    // byte claim a whole node in memory, hence the maximum and the charge before the resize.
    size_t nodes = in.count(1);
    if (nodes > size_t(vxRecordingFile::maximumNodes)) return in.fail("a frame holds more nodes than a model has");
    if (!in.charge(nodes, sizeof(vxFlightRecorderFrame_nodeState))) return false;
    f.nodes.resize(nodes);
    for (auto& node : f.nodes) {
        uint8_t present = in.byte();
        if (present > 1) return in.fail("a node's present flag is neither 0 nor 1");
        node.present = present;
        if (!present) continue;
        node.pivot = in.vector();
        float m[16];
        for (float& v : m) v = in.number();
        std::memcpy(node.matrix.data(), m, sizeof m);
        node.colour = in.colour();
        // Stops at the first damaged node instead of filling the remaining ones with zeros.
        if (!in.ok()) return false;
    }
    // Sounds have a fixed size, so once the count has passed, their bytes are known to be there
    // and the loop needs no check.
    size_t sounds = in.count(12);
    if (!in.charge(sounds, sizeof(vxFlightRecorderFrame_soundState))) return false;
    f.sounds.resize(sounds);
    for (auto& s : f.sounds) {
        s.slot = in.int32();
        s.volume = in.int32();
        s.pitch = in.int32();
    }
    uint8_t packed[vxAircraftState::packedSize];
    if (!in.bytes(packed, sizeof packed)) return false;
    size_t at = 0;
    f.objectState.aircraftState.unpack(packed, at);
    // The packed state is copied as raw bytes and does not pass through number(), so its values
    // are checked for being finite after unpacking.
    if (!f.objectState.aircraftState.isFinite()) return in.fail("a control value is not finite");
    f.objectState.position = in.vector();
    f.objectState.velocity = in.vector();
    for (uint32_t& v : f.objectState.further) v = uint32_t(in.int32());
    f.objectState.status[0] = in.byte();
    f.objectState.status[1] = in.byte();
    return in.ok();
}

bool readModel(checkedReader& in, vxFlightRecorderModel& m) {
    m.modelSelection.modelName = in.name(32);
    m.modelSelection.variantName = in.name(32);
    m.modelSelection.schemeName = in.name(32);
    m.geometryName = in.name(32);
    m.modelKind = in.int32();
    for (const std::string* t : {&m.modelSelection.modelName, &m.modelSelection.variantName,
                                 &m.modelSelection.schemeName, &m.geometryName})
        in.charge(1, textMemory(*t) - sizeof(std::string));
    size_t sounds = in.count(32);
    if (!in.charge(sounds, sizeof(std::string))) return false;
    // The exact number is reserved after it was charged, so the vector does not grow past what was
    // counted while names are added.
    m.soundNames.reserve(sounds);
    for (size_t i = 0; i < sounds && in.ok(); ++i) {
        m.soundNames.push_back(in.name(32));
        in.charge(1, textMemory(m.soundNames.back()) - sizeof(std::string));
    }
    m.startTime = in.time();
    m.endTime = in.time();
    m.geometryScale = in.number();
    // The count is checked against the smallest possible frame. Frames with nodes or sounds are
    // longer, so readFrame can still run out of bytes later.
    size_t frames = in.count(frameFixedSize);
    if (!in.charge(frames, sizeof(vxFlightRecorderFrame_modelState))) return false;
    m.frames.reserve(frames);
    for (size_t i = 0; i < frames && in.ok(); ++i) {
        vxFlightRecorderFrame_modelState f;
        if (!readFrame(in, f)) return false;
        // Equal times are accepted: 0, 20, 20, 40 passes and 0, 40, 20 is refused. Frames stay in
        // ascending order of time from here on.
        if (!m.frames.empty() && f.time < m.frames.back().time) return in.fail("frame times go backwards");
        m.frames.push_back(std::move(f));
    }
    size_t particles = in.count(particleSize);
    if (!in.charge(particles, sizeof(vxFlightRecorderParticle))) return false;
    m.particles.resize(particles);
    // The loop has no check of its own: the count guarantees 92 bytes for each particle, and a bad
    // value inside turns the later ones to zero until the return reports it.
    for (auto& p : m.particles) {
        p.startTime = in.time();
        p.endTime = in.time();
        p.position = in.vector();
        p.velocity = in.vector();
        p.third = in.vector();
        p.colour = in.colour();
        for (float& v : p.numbers) v = in.number();
    }
    size_t effects = in.count(waterEffectSize);
    if (!in.charge(effects, sizeof(vxFlightRecorderWaterEffect))) return false;
    m.waterEffects.resize(effects);
    for (auto& w : m.waterEffects) {
        w.startTime = in.time();
        w.endTime = in.time();
        w.kind = in.byte();
        if (w.kind > 1) return in.fail("a water effect's kind is neither 0 nor 1");
        w.first = in.vector();
        w.second = in.vector();
        w.third = in.vector();
    }
    // writeBody stores no node array, so a model that was read starts with an empty one.
    m.nodeArray.clear();
    return in.ok();
}

}  // namespace

bool vxRecordingHeader::read(const std::string& bytes, size_t& offset) {
    checkedReader in(bytes, offset);
    // The fields go into a local header, so a failure leaves both this header and the caller's
    // offset as they were.
    vxRecordingHeader h;
    h.version.major = in.int32();
    h.version.minor = in.int32();
    // Together with the cast in write(), the letter returns to the same char, also where char is
    // signed and the value is above 127.
    h.version.letter = char(in.int32());
    h.length = in.number();
    h.title = in.text(32);
    h.pilotName = in.text(32);
    h.description = in.text(512);
    // The smallest record here is the record itself: 32 bytes for a site, 96 for a model's three
    // names. Lists are therefore bounded by the bytes present, and no memory budget is needed.
    size_t sites = in.count(32);
    for (size_t i = 0; i < sites && in.ok(); ++i) h.flyingSites.push_back(in.text(32));
    size_t models = in.count(96);
    for (size_t i = 0; i < models && in.ok(); ++i) {
        zarnModelSelection s;
        s.modelName = in.text(32);
        s.variantName = in.text(32);
        s.schemeName = in.text(32);
        h.models.push_back(s);
    }
    h.uncompressedSize = in.int32();
    h.compressedSize = in.int32();
    // One check at the end is enough, because the first failure sticks and the loops stop on it.
    if (!in.ok()) return false;
    *this = h;
    offset = in.offset();
    return true;
}

bool vxRecordingHeader::read(FILE* file) {
    if (!file) return false;
    // The header is at most 608 bytes plus its two lists: read it in growing pieces.
    std::string bytes;
    char buffer[4096];
    size_t n;
    // A failed parse may just mean that the header goes on in the next piece, so the bytes
    // collected so far are parsed again from the start after each read. Failure is final when the
    // file has no more to give. One piece of 4096 is enough for 109 sites without models: 608 + 32
    // * 109 = 4096. On success the file position is after the last piece read, not at the end of
    // the header.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        size_t offset = 0;
        vxRecordingHeader h;
        if (h.read(bytes, offset)) {
            *this = h;
            return true;
        }
    }
    return false;
}

void vxRecordingHeader::write(std::string& bytes) const {
    vxByteWriter out;
    out.writeInt32(version.major);
    out.writeInt32(version.minor);
    // Going through uint8_t avoids sign extension: a letter with the value 0xE9 is stored as 233,
    // not as -23.
    out.writeInt32(int32_t(uint8_t(version.letter)));
    out.writeFloat(length);
    out.writeText(title, 32);
    out.writeText(pilotName, 32);
    out.writeText(description, 512);
    out.writeInt32(int32_t(flyingSites.size()));
    for (const std::string& s : flyingSites) out.writeText(s, 32);
    out.writeInt32(int32_t(models.size()));
    for (const zarnModelSelection& s : models) {
        out.writeText(s.modelName, 32);
        out.writeText(s.variantName, 32);
        out.writeText(s.schemeName, 32);
    }
    out.writeInt32(uncompressedSize);
    out.writeInt32(compressedSize);
    // Appends to what the string already holds; packBody clears it first so that the header comes
    // at the very start.
    bytes += out.bytes;
}

bool vxRecordingHeader::write(FILE* file) const {
    if (!file) return false;
    std::string bytes;
    write(bytes);
    // A short write counts as failure, though part of the header may then be in the file already.
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

namespace vxRecordingFile {

size_t frameSize(const vxFlightRecorderFrame_modelState& f) {
    // Has to agree byte for byte with writeFrame. Two sounds, three present nodes and one absent
    // give 107 + 24 + 327 + 1 = 459.
    size_t n = frameFixedSize + 12 * f.sounds.size();
    for (const auto& node : f.nodes) n += node.present ? 109 : 1;
    return n;
}

size_t bodySizeWithoutFrames(const vxRecordingBody& body) {
    return bodySizeWithoutFrames(body.models, body.flyingSites.size(), body.messages.size());
}

size_t bodySizeWithoutFrames(const std::vector<std::unique_ptr<vxFlightRecorderModel>>& models, size_t spans,
                             size_t messages) {
    // The 16 are length, in point, out point and the model count. A body without models, sites or
    // messages comes to 16 + 4 + 4 + 512 = 536, and a model without lists adds 160.
    size_t n = 16;
    for (const auto& m : models)
        n += modelFixedSize + 32 * m->soundNames.size() + particleSize * m->particles.size() +
             waterEffectSize * m->waterEffects.size();
    return n + 4 + 40 * spans + 4 + 520 * messages + 512;
}

size_t bodySize(const vxRecordingBody& body) {
    // The same sum as bodySizeWithoutFrames plus the frames. compose relies on it to refuse a body
    // before writing it, and writeBody to reserve its buffer, so it has to follow each change to
    // what writeBody writes.
    size_t n = 16;
    for (const auto& m : body.models) {
        n += modelFixedSize + 32 * m->soundNames.size() + particleSize * m->particles.size() +
             waterEffectSize * m->waterEffects.size();
        for (const auto& f : m->frames) n += frameSize(f);
    }
    return n + 4 + 40 * body.flyingSites.size() + 4 + 520 * body.messages.size() + 512;
}

std::string writeBody(const vxRecordingBody& body) {
    vxByteWriter out;
    // The final size is known in advance, so the buffer is reserved once instead of growing
    // through a body that may reach hundreds of megabytes.
    out.bytes.reserve(bodySize(body));
    out.writeFloat(body.length);
    out.writeFloat(body.inPoint);
    out.writeFloat(body.outPoint);
    out.writeInt32(int32_t(body.models.size()));
    for (const auto& m : body.models) {
        out.writeText(m->modelSelection.modelName, 32);
        out.writeText(m->modelSelection.variantName, 32);
        out.writeText(m->modelSelection.schemeName, 32);
        out.writeText(m->geometryName, 32);
        out.writeInt32(m->modelKind);
        out.writeInt32(int32_t(m->soundNames.size()));
        for (const std::string& s : m->soundNames) out.writeText(s, 32);
        out.writeFloat(m->startTime);
        out.writeFloat(m->endTime);
        out.writeFloat(m->geometryScale);
        out.writeInt32(int32_t(m->frames.size()));
        for (const auto& f : m->frames) writeFrame(out, f);
        out.writeInt32(int32_t(m->particles.size()));
        for (const auto& p : m->particles) {
            out.writeFloat(p.startTime);
            out.writeFloat(p.endTime);
            writeVector(out, p.position);
            writeVector(out, p.velocity);
            writeVector(out, p.third);
            writeColour(out, p.colour);
            for (float v : p.numbers) out.writeFloat(v);
        }
        out.writeInt32(int32_t(m->waterEffects.size()));
        for (const auto& w : m->waterEffects) {
            out.writeFloat(w.startTime);
            out.writeFloat(w.endTime);
            out.writeByte(w.kind);
            writeVector(out, w.first);
            writeVector(out, w.second);
            writeVector(out, w.third);
        }
    }
    out.writeInt32(int32_t(body.flyingSites.size()));
    for (const auto& s : body.flyingSites) {
        out.writeText(s.name, 32);
        out.writeFloat(s.startTime);
        out.writeFloat(s.endTime);
    }
    out.writeInt32(int32_t(body.messages.size()));
    for (const auto& m : body.messages) {
        out.writeText(m.text, 512);
        out.writeFloat(m.startTime);
        out.writeFloat(m.endTime);
    }
    out.writeText(body.commentaryFolder, 256);
    out.writeText(body.commentaryFile, 256);
    return out.bytes;
}

bool readBody(const std::string& bytes, vxRecordingBody& result, std::string& reason) {
    return readBody(bytes.data(), bytes.size(), result, reason);
}

bool readBody(const char* bytes, size_t size, vxRecordingBody& result, std::string& reason) {
    // The budget follows from the size: a body of 1000 bytes may take 4000 in memory. The size is
    // widened first so that the product does not wrap.
    return readBodyWithin(bytes, size, uint64_t(size) * uint64_t(memoryMultiple), result, reason);
}

bool readBodyWithin(const char* bytes, size_t size, uint64_t memoryBudget, vxRecordingBody& result,
                    std::string& reason) {
    checkedReader in(bytes, size, 0, memoryBudget);
    vxRecordingBody body;
    body.length = in.time();
    body.inPoint = in.time();
    body.outPoint = in.time();
    size_t models = in.count(modelFixedSize);
    // Charges the pointers alone; each model is charged in the loop just before it is made.
    in.charge(models, sizeof(std::unique_ptr<vxFlightRecorderModel>));
    // The local count stays as read when the charge fails, so the reserve has to ask ok() itself,
    // or it would allocate what was just refused. The sites and messages below do the same.
    body.models.reserve(in.ok() ? models : 0);
    for (size_t i = 0; i < models && in.ok(); ++i) {
        if (!in.charge(1, sizeof(vxFlightRecorderModel))) break;
        auto m = std::make_unique<vxFlightRecorderModel>();
        // readModel returns false only after the reader has recorded a reason, so leaving the loop
        // leads to the failure return below.
        if (!readModel(in, *m)) break;
        body.models.push_back(std::move(m));
    }
    size_t spans = in.count(40);
    in.charge(spans, sizeof(vxFlightRecorderFlyingSite));
    body.flyingSites.reserve(in.ok() ? spans : 0);
    for (size_t i = 0; i < spans && in.ok(); ++i) {
        vxFlightRecorderFlyingSite s;
        s.name = in.name(32);
        in.charge(1, textMemory(s.name) - sizeof(std::string));
        s.startTime = in.time();
        s.endTime = in.time();
        body.flyingSites.push_back(s);
    }
    size_t messages = in.count(520);
    in.charge(messages, sizeof(vxFlightRecorderMessage));
    body.messages.reserve(in.ok() ? messages : 0);
    for (size_t i = 0; i < messages && in.ok(); ++i) {
        vxFlightRecorderMessage m;
        m.text = in.text(512);
        in.charge(1, textMemory(m.text) - sizeof(std::string));
        m.startTime = in.time();
        m.endTime = in.time();
        body.messages.push_back(m);
    }
    body.commentaryFolder = in.text(256);
    body.commentaryFile = in.name(256);
    if (!in.ok()) {
        reason = in.reason;
        return false;
    }
    // The caller's body is replaced in one step here; on failure it keeps what it had.
    result = std::move(body);
    return true;
}

vxRecordingHeader makeHeader(const vxRecordingBody& body, const vxRecordingSaveInfo& info, const simVersion& version) {
    vxRecordingHeader h;
    h.version = version;
    h.length = body.length;
    h.title = info.title;
    h.pilotName = info.pilotName;
    h.description = info.description;
    for (const auto& s : body.flyingSites) {
        bool listed = false;
        // The list keeps the order of first appearance: sites A, B, A give A, B. The search is
        // linear.
        for (const std::string& n : h.flyingSites) listed = listed || n == s.name;
        if (!listed) h.flyingSites.push_back(s.name);
    }
    for (const auto& m : body.models) {
        bool listed = false;
        for (const zarnModelSelection& s : h.models) listed = listed || s == m->modelSelection;
        if (!listed) h.models.push_back(m->modelSelection);
    }
    // The two sizes are still 0 here, as they are known once packBody has deflated the body.
    return h;
}

bool compose(const vxRecordingBody& body, const vxRecordingSaveInfo& info, const simVersion& version,
             std::string& out) {
    // A body no reader would inflate is not written.
    if (bodySize(body) > size_t(maximumBodySize)) return false;
    return packBody(writeBody(body), makeHeader(body, info, version), out);
}

// The header is taken by value, so the sizes are set in a copy and the caller's header keeps its
// own.
bool packBody(const std::string& plain, vxRecordingHeader header, std::string& out) {
    unsigned char* packed = nullptr;
    unsigned long packedLength = 0;
    const bool ok = utils::compress(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), packed,
                                    packedLength, -1);
    if (ok) {
        // Bodies from compose are at most 536870912 bytes, which fits the signed 32-bit field.
        header.uncompressedSize = int32_t(plain.size());
        header.compressedSize = int32_t(packedLength);
        out.clear();
        header.write(out);
        out.append(reinterpret_cast<const char*>(packed), packedLength);
    }
    // The compressed buffer belongs to this function and is released on both outcomes; delete[] on
    // a null pointer does nothing.
    delete[] packed;
    return ok;
}

bool parse(const std::string& bytes, vxRecordingHeader& header, vxRecordingBody& body, std::string& reason) {
    size_t offset = 0;
    vxRecordingHeader h;
    if (!h.read(bytes, offset)) {
        reason = "the header ends early or holds an impossible count";
        return false;
    }
    // Widened to 64 bits so that c * maximumRatio below cannot overflow.
    int64_t c = h.compressedSize, u = h.uncompressedSize;
    // A header with no body after it has nothing to inflate.
    if (c == 0) {
        reason = "decompression failed";
        return false;
    }
    // The sign is tested before the cast, which would turn a negative size into a huge one. offset
    // is at most the size after a successful header read, so the subtraction does not wrap.
    if (c < 0 || uint64_t(c) > bytes.size() - offset) {
        reason = "the compressed size does not fit in the file";
        return false;
    }
    // The announced size is checked before it decides an allocation: 1000 compressed bytes may
    // announce at most 1100000.
    if (u <= 0 || u > maximumBodySize || u > c * maximumRatio) {
        reason = "the inflated size is impossible";
        return false;
    }
    // Room for half as much again as the header announces; the length zlib reports is used.
    unsigned long expected = (unsigned long)(u + u / 2);
    unsigned char* plain = nullptr;
    bool inflated = utils::uncompress(reinterpret_cast<const unsigned char*>(bytes.data()) + offset,
                                      (unsigned long)c, plain, expected);
    if (!inflated) {
        delete[] plain;
        reason = "decompression failed";
        return false;
    }
    // Read where it was inflated: the body is not copied.
    vxRecordingBody b;
    // The recording may take memory in proportion to the body the header announced (a body that
    // inflates to more than that does not get more).
    const uint64_t budget = uint64_t(std::min<int64_t>(int64_t(expected), u)) * uint64_t(memoryMultiple);
    bool read = readBodyWithin(reinterpret_cast<const char*>(plain), expected, budget, b, reason);
    // The body holds its own copies of the texts and numbers, so the buffer can go before the
    // result is looked at.
    delete[] plain;
    if (!read) return false;
    header = h;
    body = std::move(b);
    return true;
}

}  // namespace vxRecordingFile
