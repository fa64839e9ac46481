/*
 * Checks a camera held as three axes and a position: the view matrix made from them, turns and
 * moves in both modes, and what Reset and SetMode leave alone. The tests drive CameraClass through
 * its public calls and compare snapshots of its state taken with Read. Two orders matter
 * throughout. GetViewMatrix also squares up the stored axes, so a snapshot differs before and
 * after it, and a roll has to come before SetMode(Grounded), since a grounded camera ignores it.
 */
#include <cameraclass.h>
#include <gtest/gtest.h>

#include <cmath>

#include "mathassertions.h"

namespace {

// Pi / 180, as the turns take radians.
const float oneDegree = 0.0174532924f;

struct Axes {
  D3DXVECTOR3 right, up, look, position;
};

// Copies the state out through the getters, so a snapshot taken before a call can be compared with
// one taken after it.
Axes Read(CameraClass& camera) {
  Axes axes;
  camera.GetRight(axes.right);
  camera.GetUp(axes.up);
  camera.GetLook(axes.look);
  camera.GetPosition(axes.position);
  return axes;
}

float Length(const D3DXVECTOR3& v) {
  return std::sqrt(D3DXVec3Dot(&v, &v));
}

TEST(CameraViewMatrix, PlacedCameraTranslatesTheEyeToTheOrigin) {
  struct Case {
    const char* name;
    bool reset;
    D3DXVECTOR3 position;
    D3DXMATRIX expected;
  };
  // With unturned axes the rotation part is the identity and the last row holds the negated
  // position: (8, 3, -20) gives (-8, -3, 20).
  const Case cases[] = {
      {"scene start", false, D3DXVECTOR3(8, 3, -20),
       D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -8, -3, 20, 1)},
      {"after reset", true, D3DXVECTOR3(0, 0, -10),
       D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraClass camera;
    // Gives Reset a turn to undo. SetPosition overwrites the position afterwards, so what this
    // case can show is a leftover rotation in the matrix.
    if (c.reset) {
      camera.Yaw(0.3f);
      camera.Walk(2.0f);
      camera.Reset();
    }
    camera.SetPosition(c.position);
    D3DXMATRIX view;
    camera.GetViewMatrix(view);
    EXPECT_EQ(view, c.expected);
  }
}

TEST(CameraViewMatrix, MapsTheAxesOfATurnedCameraOntoViewSpace) {
  CameraClass camera;
  camera.SetPosition(D3DXVECTOR3(1, 2, 3));
  camera.Yaw(0.4f);
  camera.Pitch(-0.3f);
  camera.Roll(0.2f);
  D3DXMATRIX view;
  camera.GetViewMatrix(view);
  // Read after GetViewMatrix, so that these are the squared-up axes the matrix was built from.
  Axes axes = Read(camera);

  D3DXVECTOR3 out;
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &axes.position, &view), D3DXVECTOR3(0, 0, 0),
                     1e-6f);
  // A point 5 units along look must land at z = 5 in view space. The next two do the same for
  // right with x and for up with y.
  D3DXVECTOR3 ahead = axes.position + axes.look * 5.0f;
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &ahead, &view), D3DXVECTOR3(0, 0, 5), 1e-5f);
  D3DXVECTOR3 aside = axes.position + axes.right * 2.0f;
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &aside, &view), D3DXVECTOR3(2, 0, 0), 1e-5f);
  D3DXVECTOR3 above = axes.position + axes.up * 3.0f;
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &above, &view), D3DXVECTOR3(0, 3, 0), 1e-5f);

  // Squaring up axes that are already square must not move them, so a second call gives the same
  // matrix.
  D3DXMATRIX again;
  camera.GetViewMatrix(again);
  EXPECT_MATRIX_NEAR(again, view, 1e-6f);
}

TEST(CameraViewMatrix, RestoresAnOrthonormalFrameAfterManyTurns) {
  CameraClass camera;
  // 60000 turns with no view matrix in between let rounding errors build up in the axes.
  for (int i = 0; i < 20000; ++i) {
    camera.Pitch(oneDegree);
    camera.Yaw(oneDegree * 3);
    camera.Roll(oneDegree * 7);
  }
  // Taken before GetViewMatrix, which replaces the axes. Look is normalised because its length may
  // have drifted too; its direction is what the repaired look is held to.
  Axes drifted = Read(camera);
  D3DXVECTOR3 lookDirection;
  D3DXVec3Normalize(&lookDirection, &drifted.look);

  D3DXMATRIX view;
  camera.GetViewMatrix(view);
  Axes axes = Read(camera);
  EXPECT_NEAR(Length(axes.right), 1.0f, 1e-6f);
  EXPECT_NEAR(Length(axes.up), 1.0f, 1e-6f);
  EXPECT_NEAR(Length(axes.look), 1.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3Dot(&axes.right, &axes.up), 0.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3Dot(&axes.up, &axes.look), 0.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3Dot(&axes.look, &axes.right), 0.0f, 1e-6f);
  // Left-handed: right x up = look, and look keeps its direction.
  D3DXVECTOR3 cross;
  EXPECT_VECTOR_NEAR(*D3DXVec3Cross(&cross, &axes.right, &axes.up), axes.look, 1e-6f);
  EXPECT_VECTOR_NEAR(axes.look, lookDirection, 1e-6f);
  EXPECT_EQ(axes.position, D3DXVECTOR3(0, 0, 0));
}

TEST(CameraTurns, FromTheResetStateInBothModes) {
  const float a = 0.3f;
  const float c = std::cos(a), s = std::sin(a);
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Case {
    const char* name;
    CameraMode mode;
    void (CameraClass::*turn)(float);
    Axes expected;
  };
  // A positive yaw swings look towards +x, a positive pitch swings it towards -y and a positive
  // roll swings right towards +y. From the reset state up is the world vertical, so both modes
  // agree on yaw and pitch and differ on roll. The empty braces fill a position that is not
  // compared; the loop checks it against (4, 5, 6) instead.
  const Case cases[] = {
      {"yaw free",
       FreeFlight,
       &CameraClass::Yaw,
       {D3DXVECTOR3(c, 0, -s), y, D3DXVECTOR3(s, 0, c), {}}},
      {"yaw grounded",
       Grounded,
       &CameraClass::Yaw,
       {D3DXVECTOR3(c, 0, -s), y, D3DXVECTOR3(s, 0, c), {}}},
      {"pitch free",
       FreeFlight,
       &CameraClass::Pitch,
       {x, D3DXVECTOR3(0, c, s), D3DXVECTOR3(0, -s, c), {}}},
      {"pitch grounded",
       Grounded,
       &CameraClass::Pitch,
       {x, D3DXVECTOR3(0, c, s), D3DXVECTOR3(0, -s, c), {}}},
      {"roll free",
       FreeFlight,
       &CameraClass::Roll,
       {D3DXVECTOR3(c, s, 0), D3DXVECTOR3(-s, c, 0), z, {}}},
      {"roll grounded", Grounded, &CameraClass::Roll, {x, y, z, {}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    CameraClass camera;
    camera.SetMode(t.mode);
    camera.SetPosition(D3DXVECTOR3(4, 5, 6));
    (camera.*t.turn)(a);
    Axes axes = Read(camera);
    EXPECT_VECTOR_NEAR(axes.right, t.expected.right, 1e-7f);
    EXPECT_VECTOR_NEAR(axes.up, t.expected.up, 1e-7f);
    EXPECT_VECTOR_NEAR(axes.look, t.expected.look, 1e-7f);
    EXPECT_EQ(axes.position, D3DXVECTOR3(4, 5, 6));
  }
}

TEST(CameraTurns, YawFollowsUpInFreeFlightAndTheWorldVerticalWhenGrounded) {
  for (CameraMode mode : {FreeFlight, Grounded}) {
    SCOPED_TRACE(mode == FreeFlight ? "free flight" : "grounded");
    CameraClass camera;
    // Tilt the up axis first (rolls only act in free flight).
    camera.Roll(0.5f);
    camera.SetMode(mode);
    Axes before = Read(camera);
    camera.Yaw(0.4f);
    Axes after = Read(camera);
    // A turn about the world vertical keeps the height of the axes it turns, while a turn about
    // the tilted up axis changes it.
    if (mode == Grounded) {
      EXPECT_FLOAT_EQ(after.right.y, before.right.y);
      EXPECT_FLOAT_EQ(after.look.y, before.look.y);
    } else {
      EXPECT_GT(std::fabs(after.right.y - before.right.y), 0.01f);
      EXPECT_GT(std::fabs(after.look.y - before.look.y), 0.01f);
    }
    // Yaw leaves up as it was in both modes, even when up is tilted and the turn is about the
    // world vertical.
    EXPECT_EQ(after.up, before.up);
  }
}

TEST(CameraMoves, FreeFlightFollowsTheCameraAxes) {
  CameraClass camera;
  camera.Walk(0.1f);
  EXPECT_EQ(Read(camera).position, D3DXVECTOR3(0, 0, 0.1f));
  camera.Reset();
  camera.Walk(-0.1f);
  EXPECT_EQ(Read(camera).position, D3DXVECTOR3(0, 0, -0.1f));

  camera.Reset();
  camera.Pitch(0.5f);
  camera.Roll(0.25f);
  Axes axes = Read(camera);
  camera.Walk(2.0f);
  camera.Strafe(-3.0f);
  camera.Fly(0.5f);
  // The moves do not turn the camera, so their offsets along the axes read beforehand simply add
  // up.
  D3DXVECTOR3 expected = axes.look * 2.0f + axes.right * -3.0f + axes.up * 0.5f;
  Axes moved = Read(camera);
  EXPECT_VECTOR_NEAR(moved.position, expected, 1e-6f);
  EXPECT_EQ(moved.right, axes.right);
  EXPECT_EQ(moved.up, axes.up);
  EXPECT_EQ(moved.look, axes.look);
}

TEST(CameraMoves, GroundedStaysLevelAndSlowsWithTheAxisElevation) {
  const float angle = 0.5f;
  struct Case {
    const char* name;
    void (CameraClass::*tilt)(float);
    void (CameraClass::*move)(float);
  };
  // A pitch lifts look out of the horizontal plane, a roll lifts right.
  const Case cases[] = {
      {"walk when pitched", &CameraClass::Pitch, &CameraClass::Walk},
      {"strafe when rolled", &CameraClass::Roll, &CameraClass::Strafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (float units : {0.1f, -0.1f, 2.0f}) {
      CameraClass camera;
      (camera.*c.tilt)(angle);
      camera.SetMode(Grounded);
      camera.SetPosition(D3DXVECTOR3(1, 2, 3));
      (camera.*c.move)(units);
      D3DXVECTOR3 position;
      camera.GetPosition(position);
      EXPECT_EQ(position.y, 2.0f);
      D3DXVECTOR3 moved = position - D3DXVECTOR3(1, 2, 3);
      // A unit axis tilted by 0.5 has a horizontal part of length cos(0.5), about 0.878, so a move
      // of 2 units covers about 1.755.
      EXPECT_NEAR(Length(moved), std::fabs(units) * std::cos(angle), 1e-6f);
    }
  }

  // Looking straight down: walking goes nowhere; flying changes only the height.
  CameraClass camera;
  // After this pitch look points along -y and up lies level. Fly then changing the height shows
  // that a grounded camera flies along the world vertical, not along its own up.
  camera.Pitch(D3DX_PI / 2);
  camera.Roll(0.3f);
  camera.SetMode(Grounded);
  camera.Walk(5.0f);
  D3DXVECTOR3 position;
  camera.GetPosition(position);
  EXPECT_VECTOR_NEAR(position, D3DXVECTOR3(0, 0, 0), 1e-6f);
  camera.Fly(-0.1f);
  camera.GetPosition(position);
  EXPECT_VECTOR_NEAR(position, D3DXVECTOR3(0, -0.1f, 0), 1e-6f);
}

TEST(CameraModes, ResetAndSetModeTouchOnlyTheirOwnFields) {
  CameraClass camera;
  camera.Roll(0.3f);
  camera.Walk(1.0f);
  Axes tilted = Read(camera);

  // Switching to grounded mode must not level a camera that is already tilted, so the axes are
  // compared exactly.
  camera.SetMode(Grounded);
  Axes same = Read(camera);
  EXPECT_EQ(same.right, tilted.right);
  EXPECT_EQ(same.up, tilted.up);
  EXPECT_EQ(same.look, tilted.look);
  EXPECT_EQ(same.position, tilted.position);

  camera.Reset();
  Axes reset = Read(camera);
  EXPECT_EQ(reset.right, D3DXVECTOR3(1, 0, 0));
  EXPECT_EQ(reset.up, D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(reset.look, D3DXVECTOR3(0, 0, 1));
  EXPECT_EQ(reset.position, D3DXVECTOR3(0, 0, 0));
  // Still grounded after the reset: a roll does nothing.
  camera.Roll(0.3f);
  EXPECT_EQ(Read(camera).right, D3DXVECTOR3(1, 0, 0));
}

}  // namespace
