/*
 * These tests pin down how Image decodes, clips, converts, resizes and saves pixels. PNG and JPEG
 * inputs are encoded in memory with stb, so only the save test writes to disk. A failed load is
 * expected to leave the image empty, and reads or writes outside the picture are expected to do no
 * harm.
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>

using namespace zarvo;

namespace {
// Rows are packed with a stride of w * n, so px must hold w * h * n bytes: 2 * 1 * 2 = 4 for the
// grey and alpha case. The callback appends, so the output is complete however many pieces it
// arrives in.
std::vector<uint8_t> encode_png(int w, int h, int n, const std::vector<uint8_t>& px) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, n, px.data(), w * n);
    return out;
}
}  // namespace

TEST(Image, DecodesPngAndJpegChannelsAndRejectsGarbage) {
    Image img;
    // Grey + alpha becomes RGBA with the grey copied.
    auto ga = encode_png(2, 1, 2, {10, 200, 50, 255});
    ASSERT_TRUE(img.load(ga.data(), ga.size()));
    EXPECT_EQ(img.format(), ImageFormat::RGBA8);
    EXPECT_EQ(img.pixel(0, 0), (Color{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 200 / 255.0f}));
    auto grey = encode_png(1, 2, 1, {7, 9});
    ASSERT_TRUE(img.load(grey.data(), grey.size()));
    EXPECT_EQ(img.format(), ImageFormat::L8);
    // The image is one pixel wide, so byte 1 is the second row.
    EXPECT_EQ(img.data()[1], 9);

    std::vector<uint8_t> jpg;
    const std::vector<uint8_t> red(16 * 16 * 3, 0);
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpg, 16, 16, 3, red.data(), 90);
    ASSERT_TRUE(img.load(jpg.data(), jpg.size()));
    EXPECT_EQ(img.width(), 16);
    // JPEG carries no alpha, so the pixel must read as opaque.
    EXPECT_EQ(img.pixel(3, 3).a, 1.0f);

    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0, 0};
    EXPECT_FALSE(img.load(junk, sizeof junk));
    // The image held the 16 × 16 JPEG until now, so this also proves that a failed load drops the
    // old picture.
    EXPECT_TRUE(img.empty());
    EXPECT_FALSE(img.load(nullptr, 0));
    EXPECT_FALSE(img.load_file("/nonexistent/grass.png"));
}

TEST(Image, RefusesFilesThatDecodeToMoreThanAnAtlasOfPixels) {
    Image img;
    const std::vector<uint8_t> flat(size_t(4097) * 4096, 0);
    // One column more than 4096 × 4096 must fail, while exactly that size still loads below.
    const auto big = encode_png(4097, 4096, 1, flat);
    EXPECT_FALSE(img.load(big.data(), big.size()));
    EXPECT_TRUE(img.empty());
    const auto fits = encode_png(4096, 4096, 1, flat);
    EXPECT_TRUE(img.load(fits.data(), fits.size()));
}

TEST(Image, BlitClipsAndConvertsFormats) {
    Image dst(4, 4, ImageFormat::RGBA8, {0, 0, 1, 1});
    Image src(3, 3, ImageFormat::L8, {1, 1, 1, 1});
    // An L8 pixel takes the red channel as given: 0.5 * 255 = 127.5 rounds to the 128 expected
    // below.
    src.set_pixel(2, 2, {0.5f, 0, 0, 0});
    // Placed at (2, 2): only the top-left 2 × 2 of the source lands.
    dst.blit(src, {0, 0, 3, 3}, 2, 2);
    EXPECT_EQ(dst.pixel(3, 3), (Color{1, 1, 1, 1}));
    EXPECT_EQ(dst.pixel(1, 1), (Color{0, 0, 1, 1}));
    // A negative destination clips the source's left part.
    dst.blit(src, {0, 0, 3, 3}, -2, -2);
    // Source pixel (2, 2) lands on (0, 0) and is the only one left after clipping, so (1, 0) stays
    // blue.
    EXPECT_NEAR(dst.pixel(0, 0).r, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(dst.pixel(1, 0), (Color{0, 0, 1, 1}));
    // Rectangles outside either image are harmless.
    dst.blit(src, {5, 5, 10, 10}, 0, 0);
    dst.blit(src, {0, 0, 3, 3}, 100, -100);
    EXPECT_EQ(dst.pixel(2, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(dst.pixel(-1, 0), (Color{0, 0, 0, 0}));
    dst.set_pixel(9, 9, {1, 0, 0, 1});  // ignored

    const Image grey = dst.converted(ImageFormat::L8);
    EXPECT_NEAR(grey.pixel(3, 3).r, 1.0f, 1e-6f);
    // Conversion weighs the channels instead: pure blue gives 0.0722 * 255 = 18.4, stored as 18.
    EXPECT_NEAR(grey.pixel(1, 1).r, std::round(0.0722f * 255) / 255.0f, 1e-6f);
}

TEST(Image, ResizeInterpolatesAndKeepsFlatAreas) {
    Image img(2, 1, ImageFormat::RGBA8);
    img.set_pixel(0, 0, {0, 0, 0, 1});
    img.set_pixel(1, 0, {1, 1, 1, 1});
    img.resize(4, 2);
    EXPECT_EQ(img.width(), 4);
    EXPECT_EQ(img.pixel(0, 1).r, 0.0f);  // edges clamp
    EXPECT_EQ(img.pixel(3, 0).r, 1.0f);
    // Pixel centres are mapped: (1 + 0.5) * 2 / 4 - 0.5 = 0.25 of the way from black to white. The
    // tolerance is one 8-bit step.
    EXPECT_NEAR(img.pixel(1, 0).r, 0.25f, 1.0f / 255);
    img.resize(0, 3);
    EXPECT_TRUE(img.empty());
}

TEST(Image, SavesPngThatLoadsBack) {
    const auto path = std::filesystem::temp_directory_path() / "zarvo_image_test.png";
    Image img(3, 2, ImageFormat::RGBA8, {0.2f, 0.4f, 0.6f, 1});
    ASSERT_TRUE(img.save_png(path.string()));
    Image back;
    ASSERT_TRUE(back.load_file(path.string()));
    // PNG is lossless, so the raw bytes must match exactly.
    EXPECT_EQ(back.data(), img.data());
    std::filesystem::remove(path);
}
