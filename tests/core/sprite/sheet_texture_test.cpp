// Sheet textures: loaded on first request, GPU side only, once per sheet
// until evicted, and listed while their slot is filled.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/appearances.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/image.hpp"
#include "engine/render/screenshot.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using core::sprite::Appearances;
using core::sprite::SheetInfo;
using engine::asset::AssetServer;
using engine::asset::LoadState;
using engine::render::Image;
using testing::UnorderedElementsAre;

// Writes a uniform image with four bytes per pixel. The cast comes first so that the product is
// computed in size_t and not in int. ASSERT_TRUE only leaves this helper: the caller records the
// failure but carries on.
void write_sheet(const std::filesystem::path& path, int width, int height) {
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 200);
    ASSERT_TRUE(engine::render::write_png(path, width, height, pixels).ok());
}

// Two sheets of different sizes in an asset folder of the test's own, and
// Appearances over them with the app's asset loader.
class SheetTextures : public testing::Test {
protected:
    // The plugins go in before server() is called, because that reads the AssetServer resource
    // from the world. The sheet table holds bare file names while the images lie under "sheets/",
    // so Appearances has to supply that folder itself. The 4 by 2 ground image matches its grid of
    // 2 by 1 cells of 2 by 2 pixels.
    void SetUp() override {
        write_sheet(folder / "sheets/ground.png", 4, 2);
        write_sheet(folder / "sheets/walls.png", 2, 2);
        app.add_plugin(engine::asset::AssetPlugin{folder.path()});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        core::sprite::SheetTable sheets;
        sheets["ground"] = SheetInfo("ground.png", {2, 1}, {2, 2});
        sheets["walls"] = SheetInfo("walls.png", {1, 1}, {2, 2});
        appearances = Appearances(std::move(sheets), {}, &server());
    }

    AssetServer& server() { return app.world().resource_mut<AssetServer>()->edit(); }
    const Image* image(const core::sprite::SheetTexture& h) {
        return app.world().resource<engine::asset::Assets<Image>>()->get(h);
    }
    // Runs frames until no load is pending, with a pause of 1 ms between them so that background
    // work can proceed. At least one update runs before the count is looked at. After 10 seconds
    // the failure is recorded, but FAIL returns only from this helper and the test body goes on.
    void finish_loads() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            app.update();
            if (server().pending() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "loads did not finish";
    }
    std::vector<std::string_view> loaded_groups() const {
        std::vector<std::string_view> groups;
        for (const auto& loaded : appearances.loaded_sheets()) groups.push_back(loaded.group);
        return groups;
    }

    // Members are destroyed in reverse order: appearances goes before the app whose asset server
    // it points to, and the folder goes last.
    test_support::TempDir folder;
    engine::App app;
    Appearances appearances;
};

TEST_F(SheetTextures, TwoRequestsStartOneLoadAndShareTheHandle) {
    const SheetInfo& first = appearances.get_sheet("ground");
    // No frame has run since the first request, so the load is still pending. A second load would
    // raise the count to 2.
    const SheetInfo& second = appearances.get_sheet("ground");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(server().pending(), 1u);
    EXPECT_EQ(first.texture(), second.texture());

    finish_loads();
    const Image* loaded = image(first.texture());
    ASSERT_NE(loaded, nullptr);
    // The width tells the files apart: ground.png is 4 pixels wide, walls.png only 2.
    EXPECT_EQ(loaded->width(), 4) << "sheets/ground.png";
    EXPECT_FALSE(loaded->keep_pixels) << "sheet pixels stay on the GPU only";
}

TEST_F(SheetTextures, RequestsFromManyThreadsStartOneLoad) {
    // The vector has its full size before any thread starts, so the references to its elements
    // stay valid. Each thread writes an element of its own, and the results are read only after
    // all threads have been joined.
    std::vector<core::sprite::SheetTexture> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&] { slot = appearances.get_sheet("walls").texture(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(server().pending(), 1u);
    for (const auto& h : seen) EXPECT_EQ(h, seen.front());
}

TEST_F(SheetTextures, ARequestAfterEvictionLoadsTheFileAgain) {
    auto before = appearances.get_sheet("ground").texture();
    finish_loads();
    // The weak handle remembers the id without keeping the image alive. A strong one would defeat
    // the check below that the image was freed.
    const auto old = before.weak();

    EXPECT_EQ(appearances.evict_sheet("ground"), "ground.png");
    EXPECT_FALSE(appearances.sheets.at("ground").texture_slot.filled());
    // Eviction has already emptied the slot, so clearing this handle releases the image. The
    // update that follows lets the app process the release.
    before = {};  // the last reference besides the slot's
    app.update();
    EXPECT_FALSE(app.world().resource<engine::asset::Assets<Image>>()->contains(old.id())) << "the image was freed";

    const auto after = appearances.get_sheet("ground").texture();
    // A new id proves that a fresh image was requested. The state is still Loading because no
    // frame has run since the request.
    EXPECT_NE(after.id(), old.id());
    EXPECT_EQ(server().load_state(after).kind, LoadState::Kind::Loading);
    finish_loads();
    ASSERT_NE(image(after), nullptr);
    EXPECT_EQ(image(after)->width(), 4);
}

TEST_F(SheetTextures, EvictingAnEmptyOrUnknownSheetChangesNothing) {
    // Only "walls" is requested, so "ground" is known but has an empty slot. Evicting an empty or
    // an unknown group gives nullopt, whereas get_sheet throws for an unknown group.
    appearances.get_sheet("walls");
    EXPECT_EQ(appearances.evict_sheet("ground"), std::nullopt);
    EXPECT_EQ(appearances.evict_sheet("no such group"), std::nullopt);
    EXPECT_THAT(loaded_groups(), UnorderedElementsAre("walls"));
    EXPECT_EQ(appearances.evict_sheet("walls"), "walls.png");
    EXPECT_EQ(appearances.evict_sheet("walls"), std::nullopt);
}

TEST_F(SheetTextures, LoadedSheetsListLoadingSheetsButNotEvictedOnes) {
    EXPECT_TRUE(loaded_groups().empty());
    appearances.get_sheet("ground");
    appearances.get_sheet("walls");
    // No frame has run yet, so neither image is ready. The list follows the filled slots and not
    // the state of the load.
    EXPECT_EQ(server().load_state(appearances.sheets.at("ground").texture()).kind, LoadState::Kind::Loading);
    EXPECT_THAT(loaded_groups(), UnorderedElementsAre("ground", "walls"));
    appearances.evict_sheet("walls");
    EXPECT_THAT(loaded_groups(), UnorderedElementsAre("ground"));
}

TEST_F(SheetTextures, AnImageThatFailsToLoadIsNotAskedForAgainUntilEvicted) {
    // SetUp wrote the file, so it has to go before the first request.
    std::filesystem::remove(folder / "sheets/walls.png");
    auto failed = appearances.get_sheet("walls").texture();
    finish_loads();
    EXPECT_EQ(server().load_state(failed).kind, LoadState::Kind::Failed);
    // Asking again returns the failed handle and starts nothing, as the pending count of 0
    // confirms. Without this, a missing image would be loaded again at every request.
    EXPECT_EQ(appearances.get_sheet("walls").texture(), failed) << "the slot keeps its handle";
    EXPECT_EQ(server().pending(), 0u);

    // The order matters: the file is restored, the slot emptied and the last handle dropped, and
    // an update runs before the sheet is asked for again.
    write_sheet(folder / "sheets/walls.png", 2, 2);
    appearances.evict_sheet("walls");
    failed = {};
    app.update();  // the failed image goes with its last handle
    const auto again = appearances.get_sheet("walls").texture();
    finish_loads();
    EXPECT_EQ(server().load_state(again).kind, LoadState::Kind::Loaded);
}

TEST_F(SheetTextures, AGroupMissingFromTheSheetCatalogueIsACatalogueError) {
    EXPECT_THROW(appearances.get_sheet("doors"), core::assets::CatalogueError);
    // The missing group is noticed before any load is started.
    EXPECT_EQ(server().pending(), 0u);
}

TEST(SheetTextureDeathTest, ReadingAnEmptySlotStopsTheProgram) {
    const SheetInfo sheet("ground.png", {1, 1}, {32, 32});
    // The check aborts the process, so gtest runs the call in a child process and matches the
    // pattern against its error output.
    EXPECT_DEATH(sheet.texture(), "sprite sheet texture not loaded .* access via Appearances::get_sheet");
}

}  // namespace
