// The game's shell includes the engine, the renderer, the simulation and the duel's
// wire types in one file: their names must not clash.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/canvas/canvas.h"
#include "engine/core/input.h"
#include "base/math3d.h"
#include "engine/render/node3d.h"
#include "online/calls.h"
#include "simulation/match.h"

TEST(Headers, EngineAndSimulationLiveTogether) {
    static_assert(!std::is_same_v<zarvo::Vec2, zarvo::Vec2f>);
    static_assert(!std::is_same_v<zarvo::online::WireVec2, zarvo::Vec2f>);
    zarvo::Match m;
    m.setup(5, 60.0, 2, false, 0, false, 7);
    const zarvo::Vec2f canvas_point{640.0f, 360.0f};
    EXPECT_EQ(m.players.size(), 10u);
    EXPECT_FLOAT_EQ(canvas_point.x, 640.0f);
}
