// The map of resources kept between matches.
#include "engine/render/retained_scenes.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(RetainedScenes, KeepsModelsAndTexturesByPathAndKind) {
    RetainedScenes kept;
    auto model = std::make_shared<ModelData>();
    auto grass = Texture::from_image(Image(2, 2, ImageFormat::RGBA8));
    kept.put("assets/player_mobile.glb", model);
    kept.put("assets/grass.png", grass);
    kept.put("assets/missing.png", std::shared_ptr<Texture>());  // nothing loaded: nothing kept
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.model("assets/player_mobile.glb"), model);
    EXPECT_EQ(kept.texture("assets/grass.png"), grass);
    // Asked for the other kind, or an unknown path: nothing.
    EXPECT_EQ(kept.texture("assets/player_mobile.glb"), nullptr);
    EXPECT_EQ(kept.model("assets/grass.png"), nullptr);
    EXPECT_FALSE(kept.has("assets/missing.png"));
    // A second load under a path takes its place.
    auto again = Texture::from_image(Image(1, 1, ImageFormat::RGBA8));
    kept.put("assets/grass.png", again);
    EXPECT_EQ(kept.texture("assets/grass.png"), again);
    EXPECT_EQ(kept.size(), 2u);
    // Both users hold the same map: what one empties is gone for the other.
    RetainedScenes& warm_up = kept;
    warm_up.erase("assets/grass.png");
    EXPECT_FALSE(kept.has("assets/grass.png"));
    kept.clear();
    EXPECT_TRUE(warm_up.empty());
}
