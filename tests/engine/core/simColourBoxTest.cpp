/*
 * Checks the colour, bounding box and vector helpers with values small enough to work out by hand.
 * Two local helpers supply the input: one fills a colour field by field, the other puts exact
 * bytes into a temporary file for the readers that take a FILE*. The main box test carries one box
 * through a chain of operations, so its later expectations depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/core/simBoundingBox.h"
#include "engine/core/simColour.h"
#include "engine/core/utilsVectors.h"
#include "tests/support/testSupport.h"

namespace {
// Assigns the fields directly, alpha first, so values outside 0 to 255 stay as given. The packing
// and reading tests need that.
simColour colour(int a, int r, int g, int b) {
    simColour c;
    c.alpha = a;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Binary mode keeps the bytes unchanged. The caller closes the handle, and the file name is the
// same on every call, so one file is finished with before the next is made.
FILE* fileWith(const testSupport::tempFolder& folder, const std::string& bytes) {
    testSupport::writeFile(folder.file("data.bin"), bytes);
    return std::fopen(folder.file("data.bin").c_str(), "rb");
}
}  // namespace

TEST(Colour, PacksClampsAndMixes) {
    EXPECT_EQ(colour(255, 255, 128, 0).toD3DColor(), 0xFFFF8000u);
    // 300 is 0x12C, of which 0x2C is kept, and -1 has all bits set, which gives 0xFF.
    EXPECT_EQ(colour(255, 300, -1, 0).toD3DColor(), 0xFF2CFF00u);  // low 8 bits of each field
    simColour c;
    EXPECT_EQ(c, colour(255, 0, 0, 0));
    // Unlike plain assignment, set() clamps: 300 and 256 become 255, and -5 becomes 0.
    c.set(300, -5, 128, 256);
    EXPECT_EQ(c, colour(255, 0, 128, 255));
    c.fromARGB(0x80102030u);
    EXPECT_EQ(c, colour(0x80, 0x10, 0x20, 0x30));
    EXPECT_EQ(colour(0, 200, 200, 10).maxComponent(), 200);
    // Alpha does not take part: it is 255 here, yet the largest component is 3.
    EXPECT_EQ(colour(255, 1, 2, 3).maxComponent(), 3);
    simColour mixed;
    // Halfway between 0 and 255 is 127.5, which is truncated to 127.
    mixed.interpolate(colour(0, 0, 0, 0), colour(255, 255, 255, 255), 0.5f);
    EXPECT_EQ(mixed, colour(127, 127, 127, 127));
    EXPECT_TRUE(colour(1, 2, 3, 4) != colour(1, 2, 3, 5));
    EXPECT_FALSE(colour(1, 2, 3, 4) != colour(1, 2, 3, 4));
}

TEST(Colour, ReadsFourIntegersWithoutClamping) {
    testSupport::tempFolder folder;
    // The length is passed because the text contains zero bytes, at which a plain C string would
    // end. The integers are little-endian: 2c 01 00 00 is 0x12C, or 300, and four ff bytes are -1.
    FILE* f = fileWith(folder, std::string("\x2c\x01\x00\x00\xff\xff\xff\xff\x07\x00\x00\x00\x08\x00\x00\x00", 16));
    simColour c;
    c.read(f);
    std::fclose(f);
    EXPECT_EQ(c, colour(300, -1, 7, 8));
    // Three bytes do not fill even the first integer, so the colour must keep its default value.
    simColour shortRead;
    f = fileWith(folder, std::string("\x01\x00\x00", 3));
    shortRead.read(f);
    std::fclose(f);
    EXPECT_EQ(shortRead, simColour());
    // Has no expectation of its own: a null handle just has to be tolerated.
    shortRead.read(nullptr);
}

TEST(BoundingBox, GrowsAndKeepsItsDerivedValues) {
    simBoundingBox b;
    EXPECT_FALSE(b.isValid());
    // The empty box has its limits inverted, min at +100000 and max at -100000, so the first point
    // replaces both of them.
    b.addPoint(simVector3(1, 2, 3));
    EXPECT_EQ(b.min, simVector3(1, 2, 3));
    EXPECT_EQ(b.max, simVector3(1, 2, 3));
    // With one point min equals max, and a box without extent does not count as valid.
    EXPECT_FALSE(b.isValid());
    // The limits become (1, 2, -1) and (3, 6, 3). Half the extents are 1, 2 and 2, so the radius
    // is the square root of 9, which is 3.
    b.addPoint(simVector3(3, 6, -1));
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(b.centre, simVector3(2, 4, 1));
    EXPECT_NEAR(b.radius, std::sqrt(1.0f + 4.0f + 4.0f), 1e-6);
    EXPECT_EQ(b.corners[0], simVector3(1, 2, -1));
    EXPECT_EQ(b.corners[2], simVector3(3, 6, -1));
    EXPECT_EQ(b.corners[7], simVector3(1, 6, 3));

    simBoundingBox before = b;
    b.addBox(simBoundingBox());  // the empty box changes nothing
    EXPECT_EQ(b.min, before.min);
    EXPECT_EQ(b.max, before.max);

    b.translate(simVector3(1, 1, 1));
    EXPECT_EQ(b.min, simVector3(2, 3, 0));
    // The negative factor turns the limits round and they are not sorted again, so the box reads
    // as invalid.
    b.scale(-1);
    EXPECT_FALSE(b.isValid());
    // The second argument is the full size, not the half size: 6 along z gives a max.z of 3.
    b.setFromCentre(simVector3(0, 0, 0), simVector3(2, 4, 6));
    EXPECT_EQ(b.max, simVector3(1, 2, 3));
    // A quarter turn about y exchanges the half extents 1 and 3 of x and z and leaves the 2 of y
    // alone.
    b.transform(simMatrixRotationY(static_cast<float>(M_PI / 2)));
    EXPECT_NEAR(b.max.x, 3, 1e-5);
    EXPECT_NEAR(b.max.z, 1, 1e-5);
    EXPECT_NEAR(b.min.y, -2, 1e-5);
}

TEST(BoundingBox, ClearingResetsTheDerivedValuesToThoseOfTheEmptyBox) {
    simBoundingBox b;
    EXPECT_EQ(b.centre, simVector3(0, 0, 0));
    EXPECT_NEAR(b.radius, 100000 * std::sqrt(3.0f), 1);
    // Gives the box other derived values first, so that clear() has to recompute them.
    b.set(10, 20, 30, 12, 24, 36);
    b.clear();
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(b.centre, simVector3(0, 0, 0));
    EXPECT_NEAR(b.radius, 100000 * std::sqrt(3.0f), 1);
    // Corner 0 is built from min and corner 6 from max, so the inverted limits of the empty box
    // show up here.
    EXPECT_EQ(b.corners[0], simVector3(100000, 100000, 100000));
    EXPECT_EQ(b.corners[6], simVector3(-100000, -100000, -100000));
}

TEST(BoundingBox, ReadsSixFloats) {
    testSupport::tempFolder folder;
    // The order in the file is min x, y, z and then max x, y, z.
    float v[6] = {-1, -2, -3, 4, 5, 6};
    FILE* f = fileWith(folder, std::string(reinterpret_cast<const char*>(v), sizeof v));
    simBoundingBox b;
    b.read(f);
    std::fclose(f);
    EXPECT_EQ(b.min, simVector3(-1, -2, -3));
    EXPECT_EQ(b.max, simVector3(4, 5, 6));
    EXPECT_EQ(b.centre, simVector3(1.5f, 1.5f, 1.5f));
}

TEST(VectorUtils, HeadingsTrianglesAndMatrices) {
    struct headingCase { simVector3 v; float heading; };
    // Heading 0 points along +z and grows towards -x, so +x comes out as three quarters of a turn,
    // not as a negative angle.
    const headingCase headings[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 4.7122f}, {{-1, 0, 0}, 1.5708f}, {{0, 0, -1}, 3.14159f}};
    for (const auto& c : headings) EXPECT_NEAR(utils::vectorHeading(c.v), c.heading, 1e-3) << c.v.x << "," << c.v.z;
    // The reverse direction: a quarter turn gives -x, and the second argument is passed through as
    // y.
    simVector3 h = utils::headingVector(static_cast<float>(M_PI / 2), 2);
    EXPECT_NEAR(h.x, -1, 1e-6);
    EXPECT_EQ(h.y, 2);
    EXPECT_NEAR(h.z, 0, 1e-6);

    simVector2 a(0, 0), b(4, 0), c(0, 4);
    EXPECT_TRUE(utils::pointInTriangle2D({1, 1}, a, b, c));
    EXPECT_FALSE(utils::pointInTriangle2D({0, 0}, a, b, c));  // a vertex
    EXPECT_FALSE(utils::pointInTriangle2D({2, 0}, a, b, c));  // an edge
    EXPECT_FALSE(utils::pointInTriangle2D({3, 3}, a, b, c));
    EXPECT_FALSE(utils::pointInTriangle2D({-1, 1}, a, b, c));

    // The vector (3, 4) has length 5; turned clockwise and normalised it is (4/5, -3/5).
    simVector2 p = utils::perpendicular2D({3, 4});
    EXPECT_NEAR(p.x, 0.8f, 1e-6);
    EXPECT_NEAR(p.y, -0.6f, 1e-6);
    EXPECT_EQ(utils::divideVector2({256, 128}, {512, 512}), simVector2(0.5f, 0.25f));
    // A zero vector has no direction to normalise, and isValidVector must reject what comes out.
    EXPECT_FALSE(utils::isValidVector(simVector3(utils::perpendicular2D({0, 0}).x, 0, 0)));

    float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    simMatrix m;
    // With false the twelve floats fill three rows of four, and the last row becomes 0, 0, 0, 1.
    // With true they are stored transposed, so the 12 moves from [2][3] to [3][2].
    utils::matrixFrom4x3(m, rows, false);
    EXPECT_EQ(m.m[2][3], 12);
    EXPECT_EQ(m.m[3][3], 1);
    EXPECT_EQ(m.m[3][0], 0);
    utils::matrixFrom4x3(m, rows, true);
    EXPECT_EQ(m.m[3][2], 12);
    float back[12];
    utils::matrixTo4x3(back, m, true);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], rows[i]);
    EXPECT_TRUE(utils::isValidMatrix(m));
    m.m[0][0] = NAN;
    EXPECT_FALSE(utils::isValidMatrix(m));
}

TEST(VectorUtils, ProjectsBetweenTheNearAndFarPlanes) {
    simMatrix projection = simMatrixPerspectiveFovLH(static_cast<float>(M_PI / 2), 1, 1, 100);
    // Relies on a default-constructed simMatrix being the identity; it serves as both world and
    // view.
    simMatrix identity;
    simViewport viewport;
    viewport.width = 200;
    viewport.height = 100;
    simVector3 out;
    EXPECT_TRUE(utils::projectToScreen({0, 0, 10}, out, &identity, &identity, &projection, &viewport));
    EXPECT_NEAR(out.x, 100, 1e-3);
    EXPECT_NEAR(out.y, 50, 1e-3);
    EXPECT_FALSE(utils::projectToScreen({0, 0, 0.5f}, out, &identity, &identity, &projection, &viewport));
    EXPECT_FALSE(utils::projectToScreen({0, 0, 200}, out, &identity, &identity, &projection, &viewport));
    simVector2 flat;
    // With a 90 degree view the visible half width at depth 10 is 10, so x = 5 lies halfway to the
    // right edge: 100 + 0.5 * 100 = 150.
    utils::projectToScreen2D({5, 0, 10}, flat, &identity, &identity, &projection, &viewport);
    EXPECT_NEAR(flat.x, 150, 1e-3);
}
