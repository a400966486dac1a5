#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "foundation/Angle.h"

namespace {

void expectNear(const Cvector3& actual, const Cvector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A world point in the camera's view space.
Cvector3 toView(const Ccamera& camera, const Cvector3& p) {
    return camera.rotation.transform(p - camera.position);
}

Ccamera cameraOf(int32_t type, Cvector3 pan, Cvector3 angles = {}) {
    Ccamera camera;
    camera.type = type;
    camera.pan = pan;
    camera.angles = angles;
    return camera;
}

}  // namespace

TEST(Camera, UserCameraOrbitsItsTarget) {
    Ccamera start = cameraOf(Ccamera::USER, {0, 0, -3540});
    start.updateView({0, 0, 0}, {});
    expectNear(start.position, {0, 0, -3540});
    expectNear(toView(start, {0, 0, 0}), {0, 0, 3540});
    expectNear(toView(start, {10, 20, 0}), {10, 20, 3540});

    Ccamera turned = cameraOf(Ccamera::USER, {0, 0, -100}, {0, kHalfPi, 0});
    turned.updateView({0, 0, 0}, {});
    expectNear(turned.position, {-100, 0, 0});
    expectNear(turned.rotation.rotate({1, 0, 0}), {0, 0, 1});

    // The look point rises with pan.y; the eye keeps its distance along the view.
    Ccamera raised = cameraOf(Ccamera::USER, {0, 50, -200});
    raised.updateView({5, 0, 5}, {});
    expectNear(raised.position, {5, 50, -195});
    expectNear(toView(raised, {5, 50, 5}), {0, 0, 200});
}

TEST(Camera, FixedViewsSeeAKnownPoint) {
    struct Case {
        int32_t type;
        Cvector3 pan;
        Cvector3 point;
        Cvector3 inView;
    } cases[] = {
        {Ccamera::FRONT, {0, 0, 0}, {3, 4, 5}, {3, 4, 5}},
        {Ccamera::FRONT, {0, 0, -1000}, {3, 4, 0}, {3, 4, 1000}},
        // TOP: a quarter turn about x; the eye 1000 above, looking down, world z up the screen.
        {Ccamera::TOP, {0, 0, -1000}, {3, 0, 4}, {3, 4, 1000}},
        // LEFT: a quarter turn about y; the eye at -x looking along +x, world -z to the right.
        {Ccamera::LEFT, {0, 0, -1000}, {0, 4, -3}, {3, 4, 1000}},
    };
    for (const Case& c : cases) {
        Ccamera camera = cameraOf(c.type, c.pan);
        camera.updateView({}, {});
        expectNear(toView(camera, c.point), c.inView);
    }
    Ccamera top = cameraOf(Ccamera::TOP, {0, 0, -1000});
    top.updateView({}, {});
    expectNear(top.position, {0, 1000, 0});
}

TEST(Camera, LookingStraightUpOrDownKeepsTheRotation) {
    for (float height : {100.0f, -100.0f}) {
        Ccamera camera = cameraOf(Ccamera::USER, {});
        camera.rotation.fromEuler({0.1f, 0.2f, 0.3f});
        const Cmatrix34 before = camera.rotation;
        camera.position = Cvector3(7, height, -3);
        camera.lookAt({7, 0, -3});
        EXPECT_EQ(matEqual(camera.rotation, before), 1);
    }
    // The eye on the point looked at (a zoom to zero distance): no NaN, the rotation kept.
    Ccamera zoomed = cameraOf(Ccamera::USER, {0, 0, 0});
    zoomed.updateView({}, {});
    EXPECT_TRUE(std::isfinite(zoomed.rotation.m00));
    EXPECT_EQ(zoomed.rotation.m11, 1);
}

TEST(Camera, MouseMovement) {
    Ccamera user = cameraOf(Ccamera::USER, {});
    user.mouseMove(3, -3);  // a tie goes to the vertical
    EXPECT_FLOAT_EQ(user.angles.x, angleToRadians(-3));
    EXPECT_EQ(user.angles.y, 0);
    user.mouseMove(4, 3);
    EXPECT_FLOAT_EQ(user.angles.y, angleToRadians(4));

    Ccamera top = cameraOf(Ccamera::TOP, {});
    top.mouseMove(2, 1);
    EXPECT_EQ(top.pan.x, -10);
    top.mouseMove(1, 2);
    EXPECT_EQ(top.pan.y, 10);

    Ccamera other = cameraOf(7, {});
    other.mouseMove(5, 5);
    other.updateView({1, 1, 1}, {});
    EXPECT_EQ(other.pan, Cvector3());
    EXPECT_EQ(other.position, Cvector3());
}

TEST(Camera, TypeNames) {
    EXPECT_STREQ(Ccamera::typeName(Ccamera::USER), "USER view");
    EXPECT_STREQ(Ccamera::typeName(Ccamera::LEFT), "LEFT view");
    EXPECT_STREQ(Ccamera::typeName(9), "");
}
