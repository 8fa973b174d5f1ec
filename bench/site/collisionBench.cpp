// The flying site's collision set at the size of the default site: a 137 x 137 height map over
// 600 m (36,992 triangles), a hangar and trees, read from the file's bytes with the physics
// world present. Against a plain baseline measured in the same run: the same ground triangles'
// positions handed to ODE and packed into render vertices, straight from the grid.
//  - without a renderer (the render vertices are kept);
//  - with a renderer (the recording device): the read, which leaves the ground's and the
//    skyline's buffers to the first draw, and the read with that first build (the tiles, the
//    shared vertices and the buffers); its baseline also copies the packed vertices into one
//    vertex buffer.
// Prints the best of several rounds (the machine is shared), the ratio, and the bytes the set
// keeps per ground triangle. Large blocks always come fresh from the system (a fixed mmap
// threshold), as they do in a starting program, so neither path profits from pages the other
// left behind.
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simApplication.h"
#include "engine/core/simOptions.h"
#include "engine/physics/simDynamics.h"
#include "engine/physics/simTriMeshData.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simVertexBuffer.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tools/siteWriter/vxfSiteWriter.h"

namespace {

const int cells = 137;
const float extent = 60000;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F>
double bestMilliseconds(int rounds, F&& f) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        double start = secondsNow();
        f();
        best = std::min(best, (secondsNow() - start) * 1e3);
    }
    return best;
}

std::vector<float> heights() {
    std::vector<float> h(size_t(cells) * cells);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) h[size_t(i) * cells + j] = 40 * std::sin(i * 0.11f) * std::cos(j * 0.07f);
    return h;
}

std::string siteBytes() {
    vxfWriter::site s;
    s.title = "bench";
    s.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {}, {extent, 0, extent}, cells, heights()));
    s.objects.push_back(vxfWriter::makePrimitive("hangar", 2, 0, {3000, 400, 5000}, {2000, 800, 1500}, {0, 0.3f, 0}));
    for (int k = 0; k < 8; ++k)
        s.objects.push_back(vxfWriter::makePrimitive("tree", 3, 0, {-8000.0f + 2000 * k, 600, 9000}, {300, 1200, 300}));
    s.objects.push_back(vxfWriter::makeRectangleArea("runway", 0, 8, 0, 0, 0, 2000, 12000, 0));
    return vxfWriter::encode(s);
}

// The plain path: grid points, then positions for ODE and 52-byte vertices, nothing else; with
// upload, the vertices are then copied into one vertex buffer.
void plainGround(std::vector<float>& grid, bool upload = false) {
    const std::vector<float> h = heights();
    grid.resize(size_t(cells) * cells * 3);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            float* p = &grid[(size_t(i) * cells + j) * 3];
            p[0] = extent * i / cells - extent / 2, p[1] = h[size_t(i) * cells + j], p[2] = extent * j / cells - extent / 2;
        }
    size_t triangles = size_t(cells - 1) * (cells - 1) * 2;
    std::vector<float> positions;
    positions.reserve(triangles * 9);
    std::vector<unsigned char> vertices(triangles * 3 * 52);
    unsigned char* v = vertices.data();
    auto corner = [&](int i, int j) {
        const float* p = &grid[(size_t(i) * cells + j) * 3];
        positions.insert(positions.end(), p, p + 3);
        std::memcpy(v, p, 12);
        v += 52;
    };
    for (int i = 0; i + 1 < cells; ++i)
        for (int j = 0; j + 1 < cells; ++j) {
            corner(i + 1, j + 1), corner(i + 1, j), corner(i, j);
            corner(i, j + 1), corner(i + 1, j + 1), corner(i, j);
        }
    simTriMeshData mesh(std::move(positions));
    dGeomID geom = dCreateTriMesh(g_dynamics->getSpace(), mesh.getData(), nullptr, nullptr, nullptr);
    dGeomDestroy(geom);
    if (!upload) return;
    simVertexBuffer buffer(int(triangles * 3), 52, 850, true, true, true);
    if (void* data = buffer.lock(2, 0, -1)) {
        std::memcpy(data, vertices.data(), vertices.size());
        buffer.unlock();
    }
}

// The application, options, an offscreen window and the graphics system on the recording device.
struct recordingRenderer {
    recordingRenderer() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
        app = new simApplication(simVersion(1, 0, 'a'), "CorvaneCollisionBench", nullptr, true, 100.0f);
        simApplication::setProcessCommandLine("");
        new simOptions();
        app->createWindow(nullptr);
        gfxRecordingInterface::install(std::make_shared<gfxRecordingSetup>());
        new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
    }
    ~recordingRenderer() {
        delete app;  // deletes the graphics system and the options
        gfxSetInterfaceFactory(nullptr);
    }
    simApplication* app = nullptr;
};

}  // namespace

int main() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const std::string bytes = siteBytes();
    // The physics service: the application made for the renderer deletes it at its end.
    new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
    size_t kept = 0, groundTriangles = 0;
    const int rounds = 7;
    std::vector<float> grid;
    double plain = bestMilliseconds(rounds, [&] { plainGround(grid); });
    double ours = bestMilliseconds(rounds, [&] {
        vxFlyingSite site(nullptr);
        site.loadFromMemory("bench.vxf", bytes);
        auto* ground = static_cast<vxCollisionObject_heightMap*>(site.collision.objects[0].get());
        groundTriangles = ground->meshData ? size_t(ground->meshData->getTriangleCount()) : ground->triangles.size();
        kept = site.collision.groundVertices.capacity() + site.collision.skylineVertices.capacity() +
               ground->triangles.capacity() * sizeof(vxTriangle);
        if (ground->meshData)
            kept += ground->meshData->getVertices().capacity() * sizeof(float) +
                    ground->meshData->getIndices().capacity() * sizeof(dTriIndex);
    });
    // With a renderer: the read alone (the buffers wait for the first draw), and the read with
    // the first draw's build.
    double deferred = 0, built = 0, plainUpload = 0;
    bool rendered = false;
    {
        recordingRenderer renderer;
        if (g_graphics && g_graphics->renderer) {
            rendered = true;
            plainUpload = bestMilliseconds(rounds, [&] { plainGround(grid, true); });
            deferred = bestMilliseconds(rounds, [&] {
                vxFlyingSite site(nullptr);
                site.loadFromMemory("bench.vxf", bytes);
            });
            built = bestMilliseconds(rounds, [&] {
                vxFlyingSite site(nullptr);
                site.loadFromMemory("bench.vxf", bytes);
                site.collision.prepareRenderGeometry();
            });
        }
    }
    std::printf("collision set of a %d x %d height map (%zu triangles), best of %d rounds\n", cells, cells,
                groundTriangles, rounds);
    std::printf("%-44s %12s %12s %8s\n", "", "ours ms", "plain ms", "ratio");
    std::printf("%-44s %12.2f %12.2f %8.2f\n", "site read, no renderer", ours, plain, ours / plain);
    if (rendered) {
        std::printf("%-44s %12.2f %12.2f %8.2f\n", "site read, renderer (buffers at first draw)", deferred, plain,
                    deferred / plain);
        std::printf("%-44s %12.2f %12.2f %8.2f\n", "site read and the first draw's buffers", built, plainUpload,
                    built / plainUpload);
    } else {
        std::printf("(no renderer: the figures with one are left out)\n");
    }
    std::printf("kept by the set: %.1f bytes per ground triangle (%.2f MiB)\n",
                groundTriangles ? double(kept) / double(groundTriangles) : 0.0, kept / 1048576.0);
    std::printf("(plain: the grid's positions to ODE and packed into render vertices directly; with the\n"
                " buffers, the packed vertices also copied into one vertex buffer)\n");
    return 0;
}
