/*
 * Checks reference-counted asset storage, path resolution and background loading, from a bare
 * Assets<int> up to a whole app. Dropping the last strong handle only marks an asset;
 * process_drops, run by the app's frames, frees it and lists its id in removed().
 * AssetServer::load hands out a handle at once, and later app updates bring in the result or the
 * failure. The server also remembers which live asset belongs to a path, and forgets a freed one a
 * frame after the storage does, so several tests depend on the exact number of updates between
 * steps.
 */
#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/image.hpp"
#include "engine/text/font.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace engine::asset;
using engine::App;
using engine::render::Image;
using Kind = LoadState::Kind;

const std::filesystem::path kData = VELMORAN_TEST_DATA_DIR;

TEST(AssetsTest, LastStrongHandleFreesTheAssetOnTheNextUpkeep) {
    Assets<int> assets;
    Handle<int> a = assets.add(7);
    Handle<int> weak = a.weak();
    Handle<int> copy = a;
    a = {};
    assets.process_drops();
    EXPECT_EQ(*assets.get(weak), 7) << "a copy still holds it";

    copy = {};
    // The last strong handle is gone, yet the value can still be read: dropping a handle does not
    // touch the storage.
    EXPECT_EQ(*assets.get(weak), 7) << "freed only by the upkeep";
    assets.process_drops();
    EXPECT_EQ(assets.get(weak), nullptr);
    EXPECT_FALSE(assets.contains(weak.id()));
    ASSERT_EQ(assets.removed().size(), 1u);
    EXPECT_EQ(assets.removed()[0], weak.id());

    // The slot is reused under a new generation: the old id stays dead.
    Handle<int> b = assets.add(9);
    // Index equal and lookup by the old handle null together show that the generation is compared;
    // by index alone the weak handle would now read 9.
    EXPECT_EQ(b.id().index, weak.id().index);
    EXPECT_EQ(assets.get(weak), nullptr);
    assets.process_drops();
    // removed() covers the latest upkeep only. A pass that frees nothing leaves it empty rather
    // than repeating the earlier id.
    EXPECT_TRUE(assets.removed().empty());
}

TEST(AssetsTest, ReacquiredBeforeTheUpkeepStaysAlive) {
    Assets<int> assets;
    Handle<int> a = assets.add(1);
    const AssetId id = a.id();
    a = {};
    // The drop is already recorded at this point, so the upkeep has to look at the current count
    // instead of trusting the record.
    Handle<int> again = assets.strong_handle(id);
    assets.process_drops();
    EXPECT_EQ(*assets.get(again), 1);
    EXPECT_TRUE(assets.removed().empty());
}

TEST(AssetsTest, WritesMoveTheVersionReadsDoNot) {
    Assets<int> assets;
    Handle<int> h = assets.add(1);
    const auto v = assets.version(h.id());
    (void)assets.get(h);
    EXPECT_EQ(assets.version(h.id()), v);
    *assets.get_mut(h) = 2;
    // Compared with "greater than" because callers may rely on the version growing, not on the
    // size of the step.
    EXPECT_GT(assets.version(h.id()), v);
    const auto v2 = assets.version(h.id());
    assets.insert(h, 3);
    EXPECT_GT(assets.version(h.id()), v2);
}

TEST(AssetsTest, HandleDroppedOnAnotherThreadIsFreed) {
    Assets<int> assets;
    Handle<int> h = assets.add(5);
    const AssetId id = h.id();
    // The handle is moved into the closure, leaving none on this thread, and the lambda is mutable
    // so that it can clear it. The join makes sure the drop has happened before the upkeep looks
    // for it.
    std::thread([h = std::move(h)]() mutable { h = {}; }).join();
    assets.process_drops();
    EXPECT_FALSE(assets.contains(id));
}

struct PathCase {
    const char* path;
    const char* error_part;  // empty: accepted
};

class AssetPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(AssetPathTest, StaysInsideTheAssetRoot) {
    AssetServer server("root");
    auto r = server.resolve(GetParam().path);
    const std::string part = GetParam().error_part;
    if (part.empty()) {
        ASSERT_TRUE(r) << r.error;
        // This comparison works on the path text, so "root" need not exist on disk. For
        // "./ui/x.png" the relative path starts with "ui"; one that had climbed out would start
        // with "..".
        auto rel = r.file.lexically_relative("root");
        EXPECT_FALSE(rel.empty());
        EXPECT_NE(*rel.begin(), "..");
    } else {
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(part), std::string::npos) << r.error;
    }
}

// What counts is whether the path climbs above the root at some step, not whether it contains
// "..". "a/../b.png" goes down one and up one and is accepted; "ui/../../secret.png" goes down one
// and up two and is refused.
INSTANTIATE_TEST_SUITE_P(Paths, AssetPathTest,
                         testing::Values(PathCase{"sheets/a.png", ""}, PathCase{"a/../b.png", ""},
                                         PathCase{"./ui/x.png", ""}, PathCase{"", "empty"},
                                         PathCase{"/etc/passwd", "absolute"},
                                         PathCase{"../secret.png", "leaves the asset folder"},
                                         PathCase{"ui/../../secret.png", "leaves the asset folder"},
                                         PathCase{"ui/./../..", "leaves the asset folder"}));

// An app with the asset plugin rooted at the test data; frames run until the
// loads finish.
class AssetLoadTest : public testing::Test {
protected:
    void SetUp() override {
        app.add_plugin(AssetPlugin{kData});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
    }
    AssetServer& server() { return app.world().resource_mut<AssetServer>()->edit(); }
    template <class T>
    Assets<T>& assets() {
        return app.world().resource_mut<Assets<T>>()->edit();
    }
    // At least one update runs even when nothing is pending, so handles dropped before the call
    // are handled too. After 10 s the wait gives up. The assertion returns from this helper alone,
    // so the calling test carries on after a failure.
    void finish_loads() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            app.update();
            if (server().pending() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(server().pending(), 0u) << "loads did not finish";
    }
    App app;
};

TEST_F(AssetLoadTest, PngIsDecodedToRgba8) {
    Handle<Image> h = server().load<Image>("checker.png");
    // Holds however fast the file is read, because the result is taken in during app.update() and
    // none has run yet.
    EXPECT_EQ(server().load_state(h).kind, Kind::Loading);
    EXPECT_EQ(assets<Image>().get(h), nullptr);
    finish_loads();
    ASSERT_EQ(server().load_state(h).kind, Kind::Loaded);
    const Image* image = assets<Image>().get(h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 2);
    // Four bytes per pixel in RGBA order, 2 x 2 x 4 = 16 in all: red, green, blue, white.
    const std::vector<std::uint8_t> expected{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels().begin(), image->pixels().end()), expected);
    EXPECT_TRUE(image->keep_pixels);
}

TEST_F(AssetLoadTest, GpuOnlySettingReachesTheImage) {
    Handle<Image> h = server().load<Image>("checker.png", LoadSettings{.gpu_only = true});
    finish_loads();
    ASSERT_NE(assets<Image>().get(h), nullptr);
    EXPECT_FALSE(assets<Image>().get(h)->keep_pixels);
}

TEST_F(AssetLoadTest, FailuresCarryTheirMessage) {
    struct Case {
        const char* path;
        const char* part;
    };
    // One case for each point of failure: opening the file, decoding it, and resolving the path.
    // All three are reported through the load state of an ordinary handle, so the caller needs no
    // separate error path.
    for (Case c : {Case{"missing.png", "could not be opened"}, Case{"broken.png", "could not be decoded"},
                   Case{"../asset/data/checker.png", "leaves the asset folder"}}) {
        Handle<Image> h = server().load<Image>(c.path);
        finish_loads();
        LoadState s = server().load_state(h);
        EXPECT_EQ(s.kind, Kind::Failed) << c.path;
        EXPECT_NE(s.error.find(c.part), std::string::npos) << s.error;
        EXPECT_EQ(assets<Image>().get(h), nullptr);
    }
}

TEST_F(AssetLoadTest, SamePathSharesTheLiveAsset) {
    Handle<Image> a = server().load<Image>("checker.png");
    Handle<Image> b = server().load<Image>("checker.png");
    EXPECT_EQ(a, b);
    finish_loads();
    const AssetId old = a.id();
    a = {};
    b = {};
    // Both handles are gone, so this update frees the asset. The server learns of it in the next
    // one, which is why a second update comes before its state is checked.
    app.update();
    EXPECT_FALSE(assets<Image>().contains(old));
    app.update();
    // No handle is left to ask with, so the state is looked up by asset type and id.
    EXPECT_EQ(server().load_state(engine::detail::type_seq<Image>(), old).kind, Kind::NotLoaded)
        << "a freed asset's state is forgotten";
    Handle<Image> c = server().load<Image>("checker.png");
    EXPECT_NE(c.id(), old) << "a freed asset is loaded afresh";
    EXPECT_EQ(server().load_state(c).kind, Kind::Loading);
}

// A path loaded again in the frame its previous asset was freed in: the
// server forgets the freed asset one frame later, and must then leave the
// path's new asset in place.
TEST_F(AssetLoadTest, ReloadInTheFrameOfTheFreeKeepsSharingTheNewAsset) {
    Handle<Image> a = server().load<Image>("checker.png");
    finish_loads();
    const AssetId old = a.id();
    a = {};
    app.update();  // frees the old asset
    ASSERT_FALSE(assets<Image>().contains(old));
    Handle<Image> b = server().load<Image>("checker.png");
    ASSERT_NE(b.id(), old);
    // The server must compare ids before it erases the path's entry. Erasing by path alone would
    // drop the entry of b, and the next load would decode the file again.
    finish_loads();  // the server hears of the freed asset here
    EXPECT_EQ(server().load_state(b).kind, Kind::Loaded);
    Handle<Image> c = server().load<Image>("checker.png");
    EXPECT_EQ(c, b) << "the live asset of the path is shared, not loaded a second time";
    // Nothing pending right after the call confirms that c started no load.
    EXPECT_EQ(server().pending(), 0u);
}

TEST_F(AssetLoadTest, LoadWhoseHandlesAllDroppedIsNotKept) {
    // The temporary handle dies at the end of this statement, leaving a bare id that keeps nothing
    // alive. When the load finishes it finds no owner, and its result must not stay in the
    // storage.
    AssetId id = server().load<Image>("checker.png").id();
    finish_loads();
    EXPECT_FALSE(assets<Image>().contains(id));
    EXPECT_EQ(assets<Image>().size(), 0u);
}

TEST_F(AssetLoadTest, ShaderTextAndFontBytes) {
    Handle<Shader> shader = server().load<Shader>("shaders/empty.glsl");
    finish_loads();
    ASSERT_NE(assets<Shader>().get(shader), nullptr);
    EXPECT_EQ(assets<Shader>().get(shader)->source, "void main() {}\n");
    EXPECT_EQ(assets<Shader>().get(shader)->name, "shaders/empty.glsl");

    // The handle's type chooses how the file is read, so these bytes are tried as a font, and the
    // error ends in the Failed state.
    Handle<FontAsset> broken = server().load<FontAsset>("broken.png");
    finish_loads();
    EXPECT_EQ(server().load_state(broken).kind, Kind::Failed);
}

TEST(FontLoadTest, FontFileBecomesAFace) {
    const std::filesystem::path dir = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dir / "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu font installed";
    App app;
    app.add_plugin(AssetPlugin{dir});
    app.add_plugin(engine::render::RenderAssetsPlugin{});
    // This reference is used across all the updates below, so the AssetServer resource must stay
    // in place while they run.
    auto& server = app.world().resource_mut<AssetServer>()->edit();
    Handle<FontAsset> h = server.load<FontAsset>("DejaVuSans.ttf");
    // Bounded to 10000 rounds of at least 1 ms each, so a load that hangs fails the next assertion
    // instead of blocking the run.
    for (int i = 0; i < 10000 && server.pending() > 0; ++i) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.load_state(h).kind, Kind::Loaded) << server.load_state(h).error;
    const FontAsset* font = app.world().resource<Assets<FontAsset>>()->get(h);
    ASSERT_NE(font, nullptr);
    // Glyph 0 is the font's "missing glyph", so a nonzero index means that the face really maps
    // the letter.
    EXPECT_NE(font->font->glyph_index(U'A'), 0u);
}

TEST(TextureAtlasLayoutTest, GridCellsWithPaddingAndOffset) {
    // Cells of 16 x 8 in 3 columns and 2 rows. With padding the step is 16 + 2 = 18 across and 8 +
    // 1 = 9 down, starting at (4, 5). Cells are numbered row by row: cell 4 is column 1 of row 1,
    // at (22, 14).
    auto layout = TextureAtlasLayout::from_grid({16, 8}, 3, 2, {2, 1}, {4, 5});
    EXPECT_EQ(layout.len(), 6u);
    EXPECT_EQ(layout.cell(0), (engine::Rect{4, 5, 16, 8}));
    EXPECT_EQ(layout.cell(2), (engine::Rect{4 + 2 * 18, 5, 16, 8}));
    EXPECT_EQ(layout.cell(4), (engine::Rect{4 + 18, 5 + 9, 16, 8}));
    EXPECT_EQ(layout.cell(6), std::nullopt);
}

}  // namespace
