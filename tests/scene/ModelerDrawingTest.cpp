// The modeler's drawing through a recording renderer, and what the mouse points at.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/Angle.h"
#include "platform/TextContext.h"
#include "scene/ModelerDrawing.h"
#include "tests/scene/ModelerFixture.h"

using namespace testing_support;

namespace {

using Modeler = ModelerTest;

// A 5-6-5 drawing colour as the renderer receives it.
Ccolour c565(uint16_t c) {
    return colourFrom565(c);
}

// Lines of the plane y = 0 by direction: screen row of the horizontal ones (work z fixed) and
// column of the vertical ones (work x fixed), each with its colour.
struct GridLines {
    std::map<int, Ccolour> rows, columns;
};
GridLines gridLines(const std::vector<RenderCall>& lines) {
    GridLines out;
    for (const RenderCall& line : lines) {
        const CrenderVertex& a = line.vertices[0];
        const CrenderVertex& b = line.vertices[1];
        if (a.screenY == b.screenY) out.rows[a.screenY] = line.colour;
        if (a.screenX == b.screenX) out.columns[a.screenX] = line.colour;
    }
    return out;
}

}  // namespace

TEST_F(Modeler, GridStylesDrawLinesDotsOrTheBorder) {
    // The defaults: box -1..1 of extent 256, step 32, seen from ten times higher (one pixel per
    // unit) so that the whole grid is on the screen.
    g_editorCamera.position = Cvector3(0, kEye * 10, 0);
    CmodelDrawing(model).drawGrid(0);
    const GridLines lines = gridLines(renderer.callsOf(RenderCall::line));
    ASSERT_EQ(lines.rows.size(), 17u);
    ASSERT_EQ(lines.columns.size(), 17u);
    // Line i lies at i * 32 units, one pixel per unit: row 240 - 32 i, column 320 + 32 i.
    for (int i = -8; i <= 8; ++i) {
        const Ccolour expected = c565(i % 8 == 0 ? 0xE71C : i % 4 == 0 ? 0xC618 : 0xA514);
        EXPECT_EQ(lines.rows.at(240 - 32 * i), expected) << i;
        EXPECT_EQ(lines.columns.at(320 + 32 * i), expected) << i;
    }

    renderer.calls.clear();
    CmodelDrawing(model).drawGrid(1);
    EXPECT_EQ(renderer.callsOf(RenderCall::line).size(), 4u);
    const std::vector<RenderCall> dots = renderer.callsOf(RenderCall::pixel);
    ASSERT_EQ(dots.size(), 15u * 15u);
    std::map<std::pair<int, int>, uint32_t> byPoint;
    for (const RenderCall& dot : dots) byPoint[{dot.x, dot.y}] = dot.flags;
    EXPECT_EQ(byPoint.at({320, 240}), 0xF79Eu);       // (0, 0)
    EXPECT_EQ(byPoint.at({320 + 96, 240}), 0xF79Eu);  // a row of index 0
    EXPECT_EQ(byPoint.at({320 + 128, 240 - 96}), 0xD69Au);
    EXPECT_EQ(byPoint.at({320 + 96, 240 - 32}), 0xB596u);
    EXPECT_EQ(byPoint.count({320 + 256, 240}), 0u);  // the border has no dots

    renderer.calls.clear();
    CmodelDrawing(model).drawGrid(2);
    EXPECT_EQ(renderer.callsOf(RenderCall::line).size(), 4u);
    EXPECT_TRUE(renderer.callsOf(RenderCall::pixel).empty());
}

TEST_F(Modeler, TheSelectedFaceOutlineShowsEveryOtherFrame) {
    setVertices({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}});
    setFaces({{0, 1, 2}});
    model.selectedFace = 0;
    std::vector<size_t> outlined;
    for (int frame = 0; frame < 4; ++frame) {
        renderer.calls.clear();
        CmodelDrawing(model).drawGrid(2);
        outlined.push_back(renderer.callsOf(RenderCall::line).size() - 4);
    }
    EXPECT_EQ(outlined, (std::vector<size_t>{3, 0, 3, 0}));
}

TEST_F(Modeler, TheCursorSnapsHalvesAwayFromZeroIsHeldInTheBoxAndLocks) {
    struct Case {
        float mouseX;  // world x under the mouse
        int snap, xLock;
        float cursorX;
    } cases[] = {
        {16, 1, 0, 32},
        {-16, 1, 0, -32},
        {15.9f, 1, 0, 0},
        {0, 1, 0, 0},
        {300, 0, 0, 256},
        {-300, 1, 0, -256},
        {12.3f, 0, 0, 12.3f},
        // Locked, x keeps the last unlocked value (-256 above).
        {100, 1, 1, 12.3f},
    };
    for (const Case& c : cases) {
        mouseAt(c.mouseX, 40);
        Cvector3 work;
        int xl, xh, yl, yh, zl, zh;
        model.updateCursor(work, c.snap, xl, xh, yl, yh, zl, zh, c.xLock, 0, mouse);
        EXPECT_NEAR(model.cursor.x, c.cursorX, 1e-4) << c.mouseX;
        EXPECT_NEAR(model.cursor.z, c.snap ? 32 : 40, 1e-4) << c.mouseX;
        EXPECT_EQ(model.cursor.y, 0);
        EXPECT_EQ(work.x, model.cursor.x);
        EXPECT_EQ((std::vector<int>{xl, xh, yl, yh, zl, zh}),
                  (std::vector<int>{-256, 256, -256, 256, -256, 256}));
    }
    // A mouse ray along the work plane leaves the cursor where it was.
    model.setViewAxis(1);  // the plane turns edge-on to the eye
    const Cvector3 before = model.cursor;
    mouseAt(0, 0);
    Cvector3 work;
    int xl, xh, yl, yh, zl, zh;
    model.updateCursor(work, 0, xl, xh, yl, yh, zl, zh, 0, 0, mouse);
    EXPECT_EQ(model.cursor, before);
    EXPECT_FALSE(model.unprojectMouse(320, 240).has_value());
    // A plane above the eye is met behind it: nowhere.
    model.setViewAxis(0);
    model.pivot = Cvector3(0, kEye + 100, 0);
    EXPECT_FALSE(model.unprojectMouse(300, 200).has_value());
}

TEST_F(Modeler, TheCursorDrawsItsGuidesTheHeightLineAndTheDragLine) {
    setVertices({{20, 50, 0}});
    model.hotVertex = 0;
    mouseAt(20, 0);
    CmodelDrawing(model).drawCursor(0, 1, 1, 0, mouse);
    std::vector<Ccolour> colours;
    for (const RenderCall& line : renderer.callsOf(RenderCall::line))
        colours.push_back(line.colour);
    // Work x locked: its guide dims; the normal's guide, and the hot vertex's height line.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), c565(0x7BC0)), 1);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), c565(0xFFC0)), 2);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), c565(0xF800)), 1);
    ASSERT_EQ(renderer.callsOf(RenderCall::point).size(), 1u);  // the foot
    EXPECT_EQ(renderer.callsOf(RenderCall::point)[0].vertices[0].screenX, 320 + 200);

    renderer.calls.clear();
    model.draggedVertex = 0;
    model.dragStart = Cvector3(-10, 0, 0);
    CmodelDrawing(model).drawCursor(0, 0, 0, 0, mouse);
    EXPECT_EQ(renderer.callsOf(RenderCall::line).size(), 4u);
    EXPECT_EQ(renderer.callsOf(RenderCall::point).size(), 1u);
}

TEST_F(Modeler, TheHotVertexIsNearestWithinOneStepTiesToTheLowerIndex) {
    struct Case {
        std::vector<Cvector3> vertices;
        Cvector3 anchor;
        int hot, anchorHot;
    } cases[] = {
        {{{32, 0, 0}}, {500, 0, 0}, -1, 0},                          // exactly one step away
        {{{31.9f, 0, 0}}, {500, 0, 0}, 0, 0},                        // just within
        {{{20, 0, 0}, {-20, 0, 0}, {0, 0, 20}}, {500, 0, 0}, 0, 0},  // ties: the lowest
        {{{30, 0, 0}, {10, 0, 0}}, {500, 0, 0}, 1, 0},
        {{{10, 0, 0}}, {5, 0, 0}, 0, 1},  // the anchor, nearer, only sets its flag
        {{}, {5, 0, 0}, -1, 1},
        {{{10, 0, 0}}, {20, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        model.mesh.vertexCount = 0;
        for (const Cvector3& p : c.vertices) model.setVertexPosition(model.mesh.vertexCount++, p);
        model.anchor = c.anchor;
        EXPECT_EQ(model.nearestVertexOnScreen(320, 240), c.hot) << c.vertices.size();
        EXPECT_EQ(g_anchorHot, c.anchorHot) << c.vertices.size();
    }
    // Measured in world units at the vertex's depth: halfway up to the eye, a vertex above the
    // mouse's point of the plane lies 20 off the ray.
    setVertices({{40, 640, 0}});
    EXPECT_EQ(model.nearestVertexOnScreen(720, 240), 0);
    model.gridStep = 16;
    EXPECT_EQ(model.nearestVertexOnScreen(720, 240), -1);
}

TEST_F(Modeler, VerticesAreDrawnByModeUseAndPlaneWithTheHotOneBlinking) {
    // 0 used on the plane, 1 unused on it, 2 used off it, 3 unused off it, 4 hot.
    setVertices({{-100, 0, 0}, {-50, 0, 0}, {50, 5, 0}, {100, 5, 0}, {0, 0, 0}});
    setFaces({{0, 2, 4}});
    struct Case {
        int mode;
        std::vector<uint16_t> colours;  // left to right on the screen: 0, 1, 4 (hot), 2, 3
    } cases[] = {
        {0, {0xFFC0}},
        {1, {0xFFDF, 0xF800, 0x0000}},
        {2, {0xFFDF, 0xF800, 0xFFC0, 0x4208, 0xC000}},
    };
    for (const Case& c : cases) {
        renderer.calls.clear();
        CmodelDrawing(model).drawVertices(c.mode, mouse);
        EXPECT_EQ(model.hotVertex, 4);
        std::vector<RenderCall> points = renderer.callsOf(RenderCall::point);
        std::sort(points.begin(), points.end(), [](const RenderCall& a, const RenderCall& b) {
            return a.vertices[0].screenX < b.vertices[0].screenX;
        });
        std::vector<Ccolour> expected, got;
        for (uint16_t colour : c.colours) expected.push_back(c565(colour));
        for (const RenderCall& p : points) got.push_back(p.colour);
        EXPECT_EQ(got, expected) << c.mode;
    }
    EXPECT_EQ(g_vertexUseCount, (std::vector<int32_t>{1, 0, 1, 0, 1}));
}

TEST_F(Modeler, UseCountsHoldAMeshOfMoreThan4096Vertices) {
    model.mesh.resize(5000, 64);
    model.mesh.vertexCount = 5000;
    setFaces({{4998, 4999, 0}});
    CmodelDrawing(model).drawVertices(0, mouse);
    ASSERT_EQ(g_vertexUseCount.size(), 5000u);
    EXPECT_EQ(g_vertexUseCount[4999], 1);
}

TEST_F(Modeler, PicksAndTheFaceBeingBuiltAreDrawn) {
    setVertices({{0, 0, 0}, {10, 0, 0}, {10, 3, 10}, {0, 0, 10}});
    select({0, 1, 2});
    model.hotVertex = 1;
    CmodelDrawing(model).drawPicked();
    std::vector<Ccolour> colours;
    for (const RenderCall& p : drawn(RenderCall::point)) colours.push_back(p.colour);
    std::sort(colours.begin(), colours.end(),
              [](const Ccolour& a, const Ccolour& b) { return a.word() < b.word(); });
    EXPECT_EQ(colours, (std::vector<Ccolour>{c565(0x4218), c565(0x421F)}));

    renderer.calls.clear();
    model.collectedCount = 2;
    model.collectedVertices[0] = 0;
    model.collectedVertices[1] = 3;
    CmodelDrawing(model).drawCollected();
    const std::vector<RenderCall> lines = drawn(RenderCall::line);
    ASSERT_EQ(lines.size(), 2u);  // 0 to 3, then 3 to the hot vertex
    EXPECT_EQ(lines[0].colour, c565(0xFE08));
}

TEST_F(Modeler, AxesAndTheirLettersStandAtTheAnchor) {
    model.anchor = Cvector3(10, 0, 0);
    CmodelDrawing(model).drawAxes();
    const std::vector<RenderCall> lines = renderer.callsOf(RenderCall::line);
    std::vector<Ccolour> colours;
    for (const RenderCall& line : lines) colours.push_back(line.colour);
    std::sort(colours.begin(), colours.end(),
              [](const Ccolour& a, const Ccolour& b) { return a.word() < b.word(); });
    EXPECT_EQ(colours, (std::vector<Ccolour>{c565(0x001F), c565(0x07C0), c565(0xF800)}));
    platform::RecordingTextContext dc;
    CmodelDrawing(model).drawAxisLetters(dc);
    ASSERT_EQ(dc.texts.size(), 3u);
    EXPECT_EQ(dc.texts[0].text, "x");
    EXPECT_EQ(dc.texts[0].x, 320 + 420);  // 10 + 32 units right of the centre
    EXPECT_EQ(dc.texts[2].y, 240 - 320);
    EXPECT_EQ((std::vector<int>{dc.texts[1].r, dc.texts[1].g, dc.texts[1].b}),
              (std::vector<int>{0, 255, 0}));
}

TEST_F(Modeler, ViewAxesTurnTheWorkPlaneAndTabMovesItToTheHotVertex) {
    struct Case {
        int axis;
        Cvector3 normal;
    } cases[] = {{0, {0, 1, 0}}, {1, {0, 0, -1}}, {2, {-1, 0, 0}}};
    for (const Case& c : cases) {
        model.setViewAxis(c.axis);
        const Cvector3 n = model.workNormal();
        EXPECT_NEAR(n.x, c.normal.x, 1e-6) << c.axis;
        EXPECT_NEAR(n.y, c.normal.y, 1e-6) << c.axis;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6) << c.axis;
    }
    // The editing box follows the axis: axis 2 runs work x along model y, height along -x.
    model.boxMaximum = Cvector3(2, 1, 1);
    int xl, xh, yl, yh, zl, zh;
    model.gridRangeX(xl, xh, yl, yh, zl, zh);
    EXPECT_EQ((std::vector<int>{xl, xh, yl, yh, zl, zh}),
              (std::vector<int>{-256, 256, -512, 256, -256, 256}));
    model.gridRangeZ(zl, zh, yl, yh, xl, xh);
    EXPECT_EQ(zl, -256);

    // Tab: a hot vertex 0.05 off the plane counts as on it, so the axis steps; at 0.2 the plane
    // moves to it instead.
    model.setViewAxis(0);
    setVertices({{40, 0.05f, 40}});
    model.hotVertex = 0;
    model.cycleViewAxis();
    EXPECT_EQ(model.viewAxis, 1);
    model.setViewAxis(0);
    model.pivot = Cvector3();
    model.setVertexPosition(0, {40, 0.2f, 40});
    model.cycleViewAxis();
    EXPECT_EQ(model.viewAxis, 0);
    EXPECT_EQ(model.pivot, Cvector3(0, 0.2f, 0));

    // Aligned with a face, the view axis moves only the pivot.
    setVertices({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}});
    setFaces({{0, 1, 2}});
    model.selectedFace = 0;
    ASSERT_TRUE(model.alignToFace());
    model.faceAligned = 1;
    const Cmatrix34 aligned = model.workFrame;
    EXPECT_NEAR(std::fabs(model.workNormal().x), 1, 1e-6);
    model.hotVertex = 1;
    model.setViewAxis(2);
    EXPECT_TRUE(matEqual(model.workFrame, aligned));
    EXPECT_EQ(model.pivot, Cvector3(0, 10, 0));
    // A face whose first corners are collinear or coincident changes nothing.
    for (Cvector3 third : {Cvector3(0, 20, 0), Cvector3(0, 0, 0)}) {
        model.setVertexPosition(2, third);
        EXPECT_FALSE(model.alignToFace());
        EXPECT_TRUE(matEqual(model.workFrame, aligned));
        EXPECT_EQ(model.pivot, Cvector3(0, 10, 0));
    }
}

TEST_F(Modeler, TheRightButtonSwapsAxesAndDragsTheHotVertexOrItsCopy) {
    setVertices({{10, 0, 10}});
    model.hotVertex = 0;
    model.toggleViewAxis(0, false);
    EXPECT_EQ(model.viewAxis, 1);
    EXPECT_EQ(model.draggedVertex, 0);
    EXPECT_EQ(model.dragStart, Cvector3(10, 0, 10));
    model.toggleViewAxis(0, true);
    EXPECT_EQ(model.viewAxis, 0);
    EXPECT_EQ(model.mesh.vertexCount, 2);
    EXPECT_EQ(model.draggedVertex, 1);
    EXPECT_EQ(at(1), at(0));
}
