#pragma once
// What each graphics level draws, LOW..ULTRA (0..3): the one table that the graphics
// settings, the match scene and the figures read.
#include <array>

namespace zarvo {

struct DetailLevels {
    static constexpr int LEVELS = 4;

    // Particles of a rainy match: raindrops and the spray kicked up by the players.
    static constexpr std::array<int, LEVELS> RAIN = {560, 1450, 2850, 4600};
    static constexpr std::array<int, LEVELS> SPRAY = {58, 122, 205, 315};

    // Distances from the camera (m) within which a footballer shows his full body (the
    // middle body beyond), his hair cards and the card edges of his hair.
    static constexpr std::array<float, LEVELS> BODY_LOD = {4.2f, 7.0f, 10.5f, 13.5f};
    static constexpr std::array<float, LEVELS> HAIR_LOD = {2.6f, 4.4f, 6.75f, 8.5f};
    static constexpr std::array<float, LEVELS> EDGE_LOD = {1.8f, 2.8f, 4.65f, 5.2f};

    // The 3D view: render scale, directional shadow atlas (px) and the renderer's mesh
    // detail threshold.
    static constexpr std::array<float, LEVELS> SCALE = {0.69f, 0.84f, 1.0f, 1.0f};
    static constexpr std::array<int, LEVELS> SHADOWS = {512, 1024, 2048, 4096};
    static constexpr std::array<float, LEVELS> MESH_DETAIL = {3.2f, 2.0f, 1.0f, 0.7f};
};

}  // namespace zarvo
