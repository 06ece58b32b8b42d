#include "recording_platform.h"
#include "viewer.h"

#include <gmock/gmock.h>

#include <map>

using namespace standin;

namespace {

class Scene : public Platform {
protected:
    void SetUp() override {
        Platform::SetUp();
        loadRecordingGl();
    }
};

TEST_F(Scene, SetsClearValuesAndMatricesThenDrawsTheCube) {
    drawScene();
    const std::vector<std::string> steps(record.calls.begin(), record.calls.begin() + 11);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "glClearColor(0.5, 0.5, 0.5, 0)",
                         "glClearDepth(1)",
                         "glClear(0x4100)",
                         "glMatrixMode(0x1701)",
                         "glLoadIdentity()",
                         "glFrustum(-1, 1, -1, 1, 1, 10)",
                         "glMatrixMode(0x1700)",
                         "glLoadIdentity()",
                         "glTranslatef(0, 0, -3)",
                         "glRotatef(40, 1, 0, 0)",
                         "glRotatef(40, 0, 1, 0)",
                     }));
    // A copy, because clearLog empties the log before the cube is drawn alone. Everything from
    // entry 11 on must equal that second log, so the scene may add no call after the cube.
    const auto scene = record.calls;
    clearLog();
    drawCube();
    EXPECT_EQ(std::vector<std::string>(scene.begin() + 11, scene.end()), record.calls);
}

TEST_F(Scene, EveryFrameMakesTheSameCalls) {
    drawScene();
    const auto first = record.calls;
    clearLog();
    drawScene();
    EXPECT_EQ(record.calls, first);
}

using Cube = Scene;

// Each face as it must be sent: its normal, then its four corners in order, each as x, y, z.
const char* const faceTable[6][5] = {
    {"0, 0, 1", "-1, -1, 1", "1, -1, 1", "1, 1, 1", "-1, 1, 1"},
    {"0, 0, -1", "-1, -1, -1", "-1, 1, -1", "1, 1, -1", "1, -1, -1"},
    {"0, 1, 0", "-1, 1, -1", "-1, 1, 1", "1, 1, 1", "1, 1, -1"},
    {"0, -1, 0", "-1, -1, -1", "1, -1, -1", "1, -1, 1", "-1, -1, 1"},
    {"1, 0, 0", "1, -1, -1", "1, 1, -1", "1, 1, 1", "1, -1, 1"},
    {"-1, 0, 0", "-1, -1, -1", "-1, -1, 1", "-1, 1, 1", "-1, 1, -1"},
};

// The expected log has 32 calls: glBegin, six faces of one normal and four corners each, and
// glEnd.
TEST_F(Cube, SendsItsTableInOrderAsOneBatchOfQuads) {
    std::vector<std::string> expected = {"glBegin(0x0007)"};
    for (const auto& face : faceTable) {
        expected.push_back(std::string("glNormal3f(") + face[0] + ")");
        for (int corner = 1; corner <= 4; ++corner) {
            expected.push_back(std::string("glVertex3f(") + face[corner] + ")");
        }
    }
    expected.push_back("glEnd()");
    drawCube();
    EXPECT_EQ(record.calls, expected);
}

using Vec = std::array<float, 3>;

Vec minus(Vec a, Vec b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(Vec a, Vec b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec a, Vec b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The faces in the order they are sent, by their outward normals.
const Vec faceNormals[] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};

class Face : public Scene, public ::testing::WithParamInterface<int> {};

// Each face lies on the plane its normal points to, and runs counter-clockwise seen from
// there; consecutive corners, the last and the first too, share an edge.
TEST_P(Face, LiesOnItsPlaneAndFacesOutward) {
    drawCube();
    ASSERT_EQ(record.vertices.size(), 24u);
    const int face = GetParam();
    const Vec n = faceNormals[face];
    // Four vertices a face, so face 2 (normal 0, 1, 0) starts at vertex 8.
    const auto* v = &record.vertices[static_cast<std::size_t>(face) * 4];
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(v[corner].normal, n);
        // Exact comparison works because each coordinate is 1 or -1. For normal 0, 0, -1 the
        // corner -1, 1, -1 gives 1; a corner on the opposite face would give -1.
        EXPECT_EQ(dot(v[corner].position, n), 1.0f);
        for (float coordinate : v[corner].position) {
            EXPECT_EQ(std::abs(coordinate), 1.0f);
        }
        // The remainder closes the loop from corner 3 to corner 0. An edge of length 2 gives 4,
        // while a diagonal would give 8, so swapped corners show up here.
        const Vec edge = minus(v[(corner + 1) % 4].position, v[corner].position);
        EXPECT_EQ(dot(edge, edge), 4.0f) << "corners " << corner << " and next share an edge";
    }
    // For the first face the two differences are 2, 0, 0 and 2, 2, 0; their cross product 0, 0, 4
    // gives 4 along the normal. The reverse order would give -4.
    EXPECT_GT(
        dot(cross(minus(v[1].position, v[0].position), minus(v[2].position, v[0].position)), n),
        0.0f);
}

INSTANTIATE_TEST_SUITE_P(Faces, Face, ::testing::Range(0, 6));

TEST_F(Cube, SendsEachCornerThreeTimesOnceForEachOfItsFaces) {
    drawCube();
    // Grouping the 24 vertices by position leaves 8 corners with 3 normals each.
    std::map<Vec, std::vector<Vec>> normalsAt;
    for (const auto& vertex : record.vertices) {
        normalsAt[vertex.position].push_back(vertex.normal);
    }
    ASSERT_EQ(normalsAt.size(), 8u);
    for (const auto& [corner, normals] : normalsAt) {
        ASSERT_EQ(normals.size(), 3u);
        for (const Vec& n : normals) {
            EXPECT_EQ(dot(corner, n), 1.0f); // the corner lies on that face
        }
        EXPECT_NE(normals[0], normals[1]);
        EXPECT_NE(normals[1], normals[2]);
        EXPECT_NE(normals[0], normals[2]);
    }
}

TEST_F(Cube, LeavesTheLastFacesNormalCurrent) {
    drawCube();
    EXPECT_EQ(record.normal, (Vec{-1, 0, 0}));
}

} // namespace
