/*
 * Checks that an image's pixel bytes agree with its width and height, at four bytes a pixel,
 * through construction, resizing, taking the pixels out and writing a PNG. The first three tests
 * work in memory; the last writes to a folder in the system's temporary directory and deletes it
 * at the end. Size and settings are held apart from the bytes, so an image can give up its pixels
 * and still know both.
 */
#include "engine/render/image.hpp"
#include "engine/render/screenshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using engine::render::Image;

// A 2 × 2 image needs 2 × 2 × 4 = 16 bytes, so 15 throws.
TEST(Image, PixelsThatDoNotMatchTheSizeAreRejected) {
    EXPECT_THROW(Image(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
    EXPECT_THROW(Image(-1, 2), std::invalid_argument);
    EXPECT_NO_THROW(Image(2, 2, std::vector<std::uint8_t>(16)));
}

TEST(Image, ResizeGivesZerosAndKeepsTheSampler) {
    Image image = Image::filled(2, 2, {9, 9, 9, 9});
    image.sampler = engine::render::gl::SamplerDesc::linear();
    image.resize(3, 1);
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 1);
    EXPECT_EQ(image.pixels().size(), 12u);
    for (std::uint8_t byte : image.pixels()) EXPECT_EQ(byte, 0);
    EXPECT_EQ(image.sampler, engine::render::gl::SamplerDesc::linear());
}

TEST(Image, TakenPixelsLeaveTheSizeAndSettingsBehind) {
    Image image = Image::filled(2, 1, {1, 2, 3, 4});
    image.sampler = engine::render::gl::SamplerDesc::linear();
    image.keep_pixels = false;
    const Image taken = image.take_pixels();
    EXPECT_EQ(std::vector<std::uint8_t>(taken.pixels().begin(), taken.pixels().end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    // The cast gives both pointers one type, as the braced list needs: image is not const, taken
    // is.
    for (const Image* i : {static_cast<const Image*>(&image), &taken}) {
        EXPECT_EQ(i->width(), 2);
        EXPECT_EQ(i->height(), 1);
        EXPECT_EQ(i->sampler, engine::render::gl::SamplerDesc::linear());
        EXPECT_FALSE(i->keep_pixels);
    }
    EXPECT_FALSE(image.has_pixels());
    EXPECT_TRUE(image.pixels().empty());
}

TEST(WritePng, WritesAFileAndRefusesPixelsOfTheWrongSize) {
    auto dir = std::filesystem::temp_directory_path() / "velmoran_write_png_test";
    std::filesystem::create_directories(dir);
    auto path = dir / "one.png";
    std::vector<std::uint8_t> pixels(2 * 3 * 4, 200);
    auto written = engine::render::write_png(path, 2, 3, pixels);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    // The 24 bytes fit 2 × 3, but 3 × 3 needs 36.
    auto refused = engine::render::write_png(dir / "two.png", 3, 3, pixels);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("3x3"), std::string::npos) << refused.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "two.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
