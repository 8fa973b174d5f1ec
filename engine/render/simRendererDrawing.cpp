// simRenderer: immediate drawing into the two dynamic vertex buffers.
#include <algorithm>
#include <cmath>

#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "platform/gfx/gfxDevice.h"

namespace {
// Falls slightly short of pi: 360 degrees becomes 6.2830 radians instead of 6.2832, so at radius
// 100 the last point of a full circle lies about 0.02 units before the first.
const float arcPi = 3.1415f;  // the arcs' own value of pi
// Triangles: whole pixels, then half a pixel back so pixel centres meet texel centres.
// Whole pixels are cut toward zero without a conversion to int, which a coordinate far off the
// screen (a slider given 1e30) would overflow.
float snap(float v) { return std::trunc(v) - 0.5f; }
// Used for lines, which skip the half pixel that triangles need: 10.7 becomes 10 here but 9.5 in
// snap.
float whole(float v) { return std::trunc(v); }
}  // namespace

// Depth 0.1 and the 10 after it are the same for all screen vertices, so depth cannot order 2D
// shapes among themselves. Positions are taken as given; a caller that wants whole pixels rounds
// before calling. The top byte of colour is alpha.
simScreenVertex simRenderer::_screenVertex(float x, float y, uint32_t colour, float u, float v) {
    return {x, y, 0.1f, 10.0f, colour, u, v};
}

// Fields without a parameter get a constant 1. Where real normals matter, the caller overwrites
// nx, ny and nz afterwards, as draw3dTriangles does.
simGeometryVertex simRenderer::_worldVertex(const simVector3& p, uint32_t colour, float u, float v) {
    return {p.x, p.y, p.z, 1.0f, 1.0f, 1.0f, colour, u, v, 1.0f, 1.0f, 1.0f, 1.0f};
}

// Sets the texture before asking for memory, so the state changes even when nothing can be drawn.
// Null means there is no buffer or the lock failed. After a non-null result the caller must write
// all the vertices it asked for, unlock, and only then render.
simScreenVertex* simRenderer::_lockScreen(int vertices, const simTextureBinding* texture) {
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer2d) return nullptr;
    return static_cast<simScreenVertex*>(buffer2d->lock(1, 0, vertices));
}

// The 3D twin of _lockScreen, with the same duties for the caller but on buffer3d.
simGeometryVertex* simRenderer::_lockWorld(int vertices, const simTextureBinding* texture) {
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer3d) return nullptr;
    return static_cast<simGeometryVertex*>(buffer3d->lock(1, 0, vertices));
}

// Texture coordinates 0 to 1 on both axes stretch the whole texture over the rectangle.
void simRenderer::drawRectangle(const simVector2& tl, const simVector2& br, uint32_t colour,
                                const simTextureBinding* texture) {
    drawRectangleTexCoords(tl, br, colour, texture, 0, 0, 1, 1);
}

// Draws two triangles that share the diagonal from top left to bottom right. The trace entry gets
// the corners as passed, before rounding, and is left out for a fully transparent colour. It is
// made before the lock, so it appears even if drawing then fails.
void simRenderer::drawRectangleTexCoords(const simVector2& tl, const simVector2& br, uint32_t colour,
                                         const simTextureBinding* texture, float l, float t, float r, float b) {
    // A texture in a rectangle is a picture (an icon, an image); fills carry no texture.
    if (texture && (colour >> 24) != 0) simDrawTrace::add(simDrawTrace::picture, "picture", tl.x, tl.y, br.x, br.y);
    simScreenVertex* v = _lockScreen(6, texture);
    if (!v) {
        // A failed lock can still leave the buffer marked as locked; releasing it here lets the
        // next drawing call start from an unlocked buffer. The other methods do the same.
        if (buffer2d && buffer2d->isLocked()) buffer2d->unlock();
        return;
    }
    // A rectangle from 10 to 20 becomes 9.5 to 19.5, which encloses the pixel centres 10 to 19:
    // ten pixels, and none shared with a neighbour that starts at 20.
    float x0 = snap(tl.x), y0 = snap(tl.y), x1 = snap(br.x), y1 = snap(br.y);
    v[0] = _screenVertex(x0, y0, colour, l, t);
    v[1] = _screenVertex(x1, y0, colour, r, t);
    v[2] = _screenVertex(x1, y1, colour, r, b);
    v[3] = _screenVertex(x0, y0, colour, l, t);
    v[4] = _screenVertex(x1, y1, colour, r, b);
    v[5] = _screenVertex(x0, y1, colour, l, b);
    buffer2d->unlock();
    // Six vertices make two separate triangles, hence the primitive count of 2. Line drawing
    // passes type 2 and one primitive for each pair of vertices.
    buffer2d->render(4, true, 2, 0);
}

void simRenderer::drawRectangleTexRect(const simVector2& tl, const simVector2& br, uint32_t colour,
                                       const simTextureBinding* texture, const simVector2& ttl, const simVector2& tbr) {
    drawRectangleTexCoords(tl, br, colour, texture, ttl.x, ttl.y, tbr.x, tbr.y);
}

namespace {

// Draws `count` records through an immediate buffer in as many batches as its capacity needs:
// each batch locks verticesPer x records vertices, fill(vertices, first record, records) writes
// them, and primitivesPer x records primitives of the given type are drawn. A lock that fails
// ends the drawing.
template <class Vertex, class Fill>
void drawBatched(simVertexBuffer* buffer, int capacity, size_t count, int verticesPer, int primitiveType,
                 int primitivesPer, Fill fill) {
    // Index of the first record not yet drawn; it moves on only after a batch has been rendered,
    // so a failed lock leaves the earlier batches on screen and drops the rest.
    size_t next = 0;
    while (next < count) {
        // The division drops the remainder so that no record is split between batches. With room
        // for 1000 vertices and 6 per record, a batch holds 166, and 400 records go out as 166,
        // 166 and 68. Capacity must be at least verticesPer, or records would be 0 and the loop
        // would not end.
        int records = static_cast<int>(std::min<size_t>(count - next, static_cast<size_t>(capacity / verticesPer)));
        auto* v = static_cast<Vertex*>(buffer->lock(1, 0, records * verticesPer));
        if (!v) {
            if (buffer->isLocked()) buffer->unlock();
            return;
        }
        // The callback must write each vertex of the batch, since all of them are rendered. Its
        // record index counts from the start of the whole list, while v points at the start of
        // this batch.
        fill(v, next, records);
        buffer->unlock();
        buffer->render(primitiveType, true, records * primitivesPer, 0);
        next += static_cast<size_t>(records);
    }
}

}  // namespace

// Sets one texture for the whole list and then needs one draw call per batch rather than per
// rectangle. Rounding matches drawRectangle, so both cover the same pixels. No trace entries are
// made here.
void simRenderer::drawRectangles(const std::vector<simGuiQuad>& quads, const simTextureBinding* texture) {
    if (quads.empty()) return;
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer2d) return;
    drawBatched<simScreenVertex>(buffer2d, immediateCapacity, quads.size(), 6, 4, 2,
                                 [&](simScreenVertex* v, size_t first, int records) {
        for (int i = 0; i < records; ++i) {
            const simGuiQuad& q = quads[first + i];
            float x0 = snap(q.left), y0 = snap(q.top), x1 = snap(q.right), y1 = snap(q.bottom);
            simScreenVertex* o = v + i * 6;
            o[0] = _screenVertex(x0, y0, q.colour, q.texLeft, q.texTop);
            o[1] = _screenVertex(x1, y0, q.colour, q.texRight, q.texTop);
            o[2] = _screenVertex(x1, y1, q.colour, q.texRight, q.texBottom);
            // The diagonal's two corners are copied, not computed again, so both triangles meet on
            // identical vertices and leave no seam.
            o[3] = o[0];
            o[4] = o[2];
            o[5] = _screenVertex(x0, y1, q.colour, q.texLeft, q.texBottom);
        }
    });
}

// Corners must run around the outline, in either direction, because the quad is split along c0 to
// c2. Swapping two neighbouring corners would give a crossed shape instead of a filled quad.
void simRenderer::drawQuad(const simVector2& c0, const simVector2& c1, const simVector2& c2, const simVector2& c3,
                           uint32_t colour, const simTextureBinding* texture, const simVector2& uv0,
                           const simVector2& uv1, const simVector2& uv2, const simVector2& uv3) {
    // The trace takes an upright box around the four corners. Testing current first saves the min
    // and max work when nothing is being traced.
    if (texture && (colour >> 24) != 0 && simDrawTrace::current)
        simDrawTrace::add(simDrawTrace::picture, "picture", std::min(std::min(c0.x, c1.x), std::min(c2.x, c3.x)),
                          std::min(std::min(c0.y, c1.y), std::min(c2.y, c3.y)),
                          std::max(std::max(c0.x, c1.x), std::max(c2.x, c3.x)),
                          std::max(std::max(c0.y, c1.y), std::max(c2.y, c3.y)));
    simScreenVertex* v = _lockScreen(6, texture);
    if (!v) {
        if (buffer2d && buffer2d->isLocked()) buffer2d->unlock();
        return;
    }
    // Each corner is rounded by itself, so a turned quad can change shape by up to a pixel, while
    // quads that share a corner still meet there.
    simScreenVertex a = _screenVertex(snap(c0.x), snap(c0.y), colour, uv0.x, uv0.y);
    simScreenVertex b = _screenVertex(snap(c1.x), snap(c1.y), colour, uv1.x, uv1.y);
    simScreenVertex c = _screenVertex(snap(c2.x), snap(c2.y), colour, uv2.x, uv2.y);
    simScreenVertex d = _screenVertex(snap(c3.x), snap(c3.y), colour, uv3.x, uv3.y);
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = a;
    v[4] = c;
    v[5] = d;
    buffer2d->unlock();
    buffer2d->render(4, true, 2, 0);
}

// Expects c0 at the picture's top left, then top right, bottom right and bottom left; starting at
// another corner turns the picture.
void simRenderer::drawQuadDefaultUV(const simVector2& c0, const simVector2& c1, const simVector2& c2,
                                    const simVector2& c3, uint32_t colour, const simTextureBinding* texture) {
    drawQuad(c0, c1, c2, c3, colour, texture, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

// Each of the four sides is its own line, so every corner is written twice. All texture
// coordinates are 0, so a texture adds a single colour rather than a pattern.
void simRenderer::drawRectangleOutline(const simVector2& tl, const simVector2& br, uint32_t colour,
                                       const simTextureBinding* texture) {
    simScreenVertex* v = _lockScreen(8, texture);
    if (!v) {
        if (buffer2d && buffer2d->isLocked()) buffer2d->unlock();
        return;
    }
    float x0 = whole(tl.x), y0 = whole(tl.y), x1 = whole(br.x), y1 = whole(br.y);
    simScreenVertex a = _screenVertex(x0, y0, colour, 0, 0), b = _screenVertex(x1, y0, colour, 0, 0);
    simScreenVertex c = _screenVertex(x1, y1, colour, 0, 0), d = _screenVertex(x0, y1, colour, 0, 0);
    v[0] = a; v[1] = b;  // top
    v[2] = b; v[3] = c;  // right
    v[4] = c; v[5] = d;  // bottom
    v[6] = d; v[7] = a;  // left
    buffer2d->unlock();
    buffer2d->render(2, true, 4, 0);
}

// End points are passed on unrounded, unlike in drawLines, so fractional positions reach the
// device as they are.
void simRenderer::drawLine(const simVector2& s, const simVector2& e, uint32_t colour, const simTextureBinding* texture,
                           const simVector2& suv, const simVector2& euv) {
    simScreenVertex* v = _lockScreen(2, texture);
    if (!v) {
        if (buffer2d && buffer2d->isLocked()) buffer2d->unlock();
        return;
    }
    v[0] = _screenVertex(s.x, s.y, colour, suv.x, suv.y);
    v[1] = _screenVertex(e.x, e.y, colour, euv.x, euv.y);
    buffer2d->unlock();
    buffer2d->render(2, true, 1, 0);
}

// Both ends have their own colour, so a line can fade from one to the other. Order in the list is
// drawing order, also across batches.
void simRenderer::drawLines(const std::vector<simScreenLine>& lines, const simTextureBinding* texture) {
    if (lines.empty()) return;
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer2d) return;
    drawBatched<simScreenVertex>(buffer2d, immediateCapacity, lines.size(), 2, 2, 1,
                                 [&](simScreenVertex* v, size_t first, int records) {
        for (int i = 0; i < records; ++i) {
            const simScreenLine& l = lines[first + i];
            v[i * 2] = _screenVertex(whole(l.startX), whole(l.startY), l.startColour, 0, 0);
            v[i * 2 + 1] = _screenVertex(whole(l.endX), whole(l.endY), l.endColour, 0, 0);
        }
    });
}

// Approximates the arc with n straight segments. Angles are in degrees, 0 points along +x and
// growing angles turn towards +y, which is clockwise on a screen whose y runs down.
void simRenderer::drawArc(const simVector2& centre, float radius, uint32_t colour, const simTextureBinding* texture,
                          int n, float start, float end) {
    // Also protects the division by n in the angle calculation.
    if (n <= 0) return;
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer2d) return;
    auto point = [&](int k) {
        // Each angle is worked out from k instead of adding a step each time, so rounding errors
        // do not build up. From 0 to 90 with n = 3, the points lie at 0, 30, 60 and 90 degrees.
        float a = (start + (end - start) * static_cast<float>(k) / static_cast<float>(n)) / 180.0f * arcPi;
        return simVector2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    };
    // As many batches as the buffer needs: an arc of more segments than it holds is still whole.
    drawBatched<simScreenVertex>(buffer2d, immediateCapacity, static_cast<size_t>(n), 2, 2, 1,
                                 [&](simScreenVertex* v, size_t first, int lines) {
        for (int i = 0; i < lines; ++i) {
            // Counts segments over the whole arc, not within the batch. The end of segment k and
            // the start of k + 1 come from the same call, point(k + 1), so batches join without a
            // gap.
            int k = static_cast<int>(first) + i;
            simVector2 p = point(k), q = point(k + 1);
            v[i * 2] = _screenVertex(p.x, p.y, colour, 0, 0);
            v[i * 2 + 1] = _screenVertex(q.x, q.y, colour, 1, 1);
        }
    });
}

void simRenderer::draw3dLine(const simVector3& s, const simVector3& e, uint32_t colour,
                             const simTextureBinding* texture, const simVector2& suv, const simVector2& euv) {
    simGeometryVertex* v = _lockWorld(2, texture);
    if (!v) {
        if (buffer3d && buffer3d->isLocked()) buffer3d->unlock();
        return;
    }
    v[0] = _worldVertex(s, colour, suv.x, suv.y);
    v[1] = _worldVertex(e, colour, euv.x, euv.y);
    buffer3d->unlock();
    buffer3d->render(2, true, 1, 0);
}

void simRenderer::draw3dLines(const std::vector<simWorldLine>& lines, const simTextureBinding* texture) {
    if (lines.empty()) return;
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer3d) return;
    drawBatched<simGeometryVertex>(buffer3d, immediateCapacity, lines.size(), 2, 2, 1,
                                   [&](simGeometryVertex* v, size_t first, int records) {
        for (int i = 0; i < records; ++i) {
            const simWorldLine& l = lines[first + i];
            v[i * 2] = _worldVertex(l.start, l.startColour, l.startU, l.startV);
            v[i * 2 + 1] = _worldVertex(l.end, l.endColour, l.endU, l.endV);
        }
    });
}

// Builds the arc around the origin in the xy plane, turns it with facing, then applies matrix, and
// adds centre last. The matrix therefore acts on offsets from the centre and does not move the
// centre itself. With neither given, the arc stays parallel to the world's xy plane.
void simRenderer::draw3dArc(const simVector3& centre, float radius, uint32_t colour, const simTextureBinding* texture,
                            int n, const simVector3* facing, const simMatrix* matrix, bool hideBack, float start,
                            float end) {
    if (n <= 0) return;
    const simCameraBinding* camera = g_graphics ? g_graphics->currentCamera : nullptr;
    bool transform = false;
    simMatrix m;
    if (facing) {
        simVector3 up = camera ? camera->getUpVector() : simVector3(0, 1, 0);
        // The look-at matrix turns the facing direction onto +z; its inverse turns +z onto facing,
        // so the flat arc ends up with its axis along facing. If the inverse fails, a default
        // matrix takes its place.
        simMatrix look = simMatrixLookAtLH({0, 0, 0}, *facing, up);
        if (!simMatrixInverse(m, look)) m = simMatrix();
        if (matrix) m = m * *matrix;
        transform = true;
    } else if (matrix) {
        m = *matrix;
        transform = true;
    }
    simVector3 look = camera ? camera->getLookVector() : simVector3(0, 0, 1);
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer3d) return;
    auto angle = [&](int k) {
        return (start + (end - start) * static_cast<float>(k) / static_cast<float>(n)) / 180.0f * arcPi;
    };
    // The segments that face the camera go straight into the buffer (drawing allocates
    // nothing), in batches of what it holds; each batch is one line list.
    const int perBatch = immediateCapacity / 2;
    // There is no step in this header because the inner loop advances i, past hidden segments too.
    // A batch size of 0 would never finish, so immediateCapacity must be at least 2.
    for (int i = 0; i < n;) {
        int segments = std::min(n - i, perBatch);
        auto* v = static_cast<simGeometryVertex*>(buffer3d->lock(1, 0, segments * 2));
        if (!v) {
            if (buffer3d->isLocked()) buffer3d->unlock();
            return;
        }
        int kept = 0;
        for (int last = i + segments; i < last; ++i) {
            float a = angle(i), b = angle(i + 1);
            simVector3 p(radius * std::cos(a), radius * std::sin(a), 0);
            simVector3 q(radius * std::cos(b), radius * std::sin(b), 0);
            if (transform) {
                p = simVec3TransformCoord(p, m);
                q = simVec3TransformCoord(q, m);
            }
            // Tests the middle of the segment as a direction from the centre. For a look vector of
            // length 1, the limit -0.2 is an angle of about 101.5 degrees, so segments just past
            // the right angle are kept and the visible part does not stop abruptly at the edge.
            if (hideBack && simVec3Dot(simVec3Normalize((p + q) * 0.5f), look) < -0.2f) continue;
            // Indexing by kept rather than i packs the visible segments together; the unwritten
            // vertices after them are not rendered.
            v[kept * 2] = _worldVertex(centre + p, colour, 0, 0);
            v[kept * 2 + 1] = _worldVertex(centre + q, colour, 1, 1);
            ++kept;
        }
        buffer3d->unlock();
        // A batch whose segments are all hidden makes no draw call, but the loop still goes on to
        // the next one.
        if (kept > 0) buffer3d->render(2, true, kept, 0);
    }
}

// Splits along c0 to c2 as drawQuad does, but in world units: nothing is rounded and no trace
// entry is made.
void simRenderer::draw3dQuad(const simVector3& c0, const simVector3& c1, const simVector3& c2, const simVector3& c3,
                             uint32_t colour, const simTextureBinding* texture, const simVector2& uv0,
                             const simVector2& uv1, const simVector2& uv2, const simVector2& uv3) {
    simGeometryVertex* v = _lockWorld(6, texture);
    if (!v) {
        if (buffer3d && buffer3d->isLocked()) buffer3d->unlock();
        return;
    }
    simGeometryVertex a = _worldVertex(c0, colour, uv0.x, uv0.y), b = _worldVertex(c1, colour, uv1.x, uv1.y);
    simGeometryVertex c = _worldVertex(c2, colour, uv2.x, uv2.y), d = _worldVertex(c3, colour, uv3.x, uv3.y);
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = a;
    v[4] = c;
    v[5] = d;
    buffer3d->unlock();
    buffer3d->render(4, true, 2, 0);
}

// Unlike draw3dQuad, each corner brings its own normal, so lighting can vary across a quad.
void simRenderer::draw3dTriangles(const std::vector<simWorldQuad>& quads, const simTextureBinding* texture) {
    if (quads.empty()) return;
    if (state) state->setState(simRenderState_texture0, texture);
    if (!buffer3d) return;
    drawBatched<simGeometryVertex>(buffer3d, immediateCapacity, quads.size(), 6, 4, 2,
                                   [&](simGeometryVertex* v, size_t first, int records) {
        for (int i = 0; i < records; ++i) {
            const simWorldQuad& q = quads[first + i];
            // Four finished corners are expanded to six vertices, so the two corners on the
            // diagonal carry the same normal and texture position in both triangles.
            simGeometryVertex c[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = _worldVertex(q.corners[k], q.colour, q.uv[k].x, q.uv[k].y);
                c[k].nx = q.normals[k].x;
                c[k].ny = q.normals[k].y;
                c[k].nz = q.normals[k].z;
            }
            simGeometryVertex* o = v + i * 6;
            o[0] = c[0];
            o[1] = c[1];
            o[2] = c[2];
            o[3] = c[0];
            o[4] = c[2];
            o[5] = c[3];
        }
    });
}

// Projects both points to the screen and draws only the two strokes of the head, not the shaft.
// Because size is applied after projection, the head is equally large at any distance.
void simRenderer::drawScreenArrowHead(const simVector3& from, const simVector3& to, float size,
                                      const simColour& simColourValue) {
    uint32_t colour = simColourValue.toD3DColor();
    simViewport vp;
    if (device) {
        const gfxViewport& d = device->getViewport();
        vp = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.width),
              static_cast<float>(d.height), d.minZ, d.maxZ};
    }
    simMatrix world, view, projection;
    getTransform(simTransform_world, world);
    getTransform(simTransform_view, view);
    getTransform(simTransform_projection, projection);
    simVector3 a = simVec3Project(from, vp, projection, view, world);
    simVector3 t = simVec3Project(to, vp, projection, view, world);
    simVector2 d = simVec2Normalize({t.x - a.x, t.y - a.y});
    // The direction turned by a right angle. For an arrow from (0, 0) to (10, 0) with size 4, d is
    // (1, 0) and p is (0, -1), so the strokes run from the tip to (6, -4) and (6, 4), each at 45
    // degrees to the shaft.
    simVector2 p(d.y, -d.x);
    simVector2 tip(t.x, t.y);
    drawLine(tip, tip - d * size + p * size, colour, nullptr, {0, 0}, {0, 0});
    drawLine(tip, tip - d * size - p * size, colour, nullptr, {0, 0}, {0, 0});
}

// Changes the points in place; without a pivot they stay untouched and the matrix is ignored.
void simRenderer::transformQuadAboutPivot(simVector3 points[4], const simMatrix& matrix, const simVector3* pivot) {
    if (!pivot) return;
    // Factors apply from left to right: pivot to the origin, matrix, then back. Doubling the size
    // about a pivot at x = 5 takes x = 6 to 1, then 2, then 7.
    simMatrix m = simMatrixTranslation(-pivot->x, -pivot->y, -pivot->z) * matrix *
                  simMatrixTranslation(pivot->x, pivot->y, pivot->z);
    for (int i = 0; i < 4; ++i) points[i] = simVec3TransformCoord(points[i], m);
}
