// Creatures drawn offscreen with AgentMaterial and shaders/agent.glsl from
// the sample pack's outfit sheet: the picture layer tinted through its colour
// mask by the record's outfit colours, at the record its mesh tag names.
#include "src/agent/material/agent_instance.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sprite/numbering.hpp"
#include "tests/support/sheet_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using agent::material::AgentInstance;
using agent::material::AgentMaterial;
using core::instances::InstancedMaterialPlugin;
using core::instances::MaterialShader;
using engine::asset::Handle;

// Decodes an sRGB byte to linear light from 0 to 1. Small values take the straight part of the
// curve: 10 is 0.039 of full, below 0.04045, and gives 0.003, while 128 takes the power part and
// gives 0.216.
double to_linear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The inverse of to_linear, rounded to the nearest byte: 0.216 gives 128 again. Values outside 0
// to 1 are clamped first, so the result fits a byte.
int to_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<int>(std::lround(255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
}

// Outfit colour bytes: head, body, legs, feet from the lowest byte up.
std::uint32_t colors(std::uint8_t head, std::uint8_t body, std::uint8_t legs, std::uint8_t feet) {
    // The feet byte is made unsigned before the shift, since as an int a value of 0x80 or more
    // would reach the sign bit. Bytes 0x21, 0x5a, 0x93 and 0x37 pack to 0x37935a21.
    return head | body << 8 | legs << 16 | static_cast<std::uint32_t>(feet) << 24;
}

// Draws records through the real material and compares the screen with the same sheet read on the
// CPU. The buffer handle ties the two halves together: the material is built on it and draw()
// uploads the records into it.
class AgentMaterialDraw : public test_support::SheetDrawTest {
protected:
    void SetUp() override {
        SheetDrawTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be checked here before anything uses the app.
        if (IsSkipped() || HasFatalFailure()) return;
        app.add_plugin(InstancedMaterialPlugin<AgentMaterial>{});
        core::sprite::Appearances& appearances = insert_sample_appearances();
        ASSERT_TRUE(appearances.outfits.contains(1)) << "run scripts/prepare-assets.sh";
        still = appearances.outfits.at(1).still;
        // facing_record fills two sprite slots and expect_creature reads both, so an outfit with
        // another number of layers would break the comparison.
        ASSERT_EQ(still->layers, 2u) << "outfits of the sample pack are a picture and its mask";
        const core::sprite::SheetInfo& outfits = appearances.get_sheet(still->group);
        sheet = {outfits.sheet_name, outfits.grid_size, outfits.sprite_size};
        pixels = read_sheet(sheet.sheet_name);
        buffer = core::instances::new_instance_buffer(assets<engine::asset::StorageBuffer>());
        material = assets<engine::render::Material2d>().add(AgentMaterial::for_sheet(outfits, buffer).to_material2d(
            world().resource<MaterialShader<AgentMaterial>>()->shader));
        // One cell in size, the same 32 by 32 that the record's box and the calls to screen_of
        // assume.
        mesh = assets<engine::render::Mesh>().add(engine::render::Mesh::rectangle(32, 32));
    }

    // The still frame facing `facing`: its picture and its mask.
    AgentInstance facing_record(std::uint32_t facing, std::uint32_t outfit_colors) const {
        AgentInstance r;
        // Slot 0 gets the picture and slot 1 the mask, the order expect_creature reads them in.
        for (std::uint32_t layer = 0; layer < 2; ++layer)
            r.sprites[layer] = core::sprite::frame_sprite_id(*still, {.x = facing, .layer = layer});
        r.layer_count = 2;
        r.colors = outfit_colors;
        r.box = {0, 0, 32, 32};
        return r;
    }

    // The creatures share one mesh and one material, so the slot in the mesh tag is what leads
    // each to its own record. All records are written before the upload, which therefore carries
    // them together.
    void draw(const std::vector<std::pair<AgentInstance, float>>& creatures) {
        for (const auto& [record, x] : creatures) {
            const std::uint32_t slot = instances.allocate();
            instances.get_mut(slot) = record;
            world().spawn(engine::render::Mesh2d{mesh}, engine::render::MeshMaterial2d{material},
                          engine::render::MeshTag{slot}, engine::Transform::from_xyz(x, 0, 0));
        }
        if (core::instances::upload_instances(instances, assets<engine::asset::StorageBuffer>(), buffer))
            core::instances::touch(assets<engine::render::Material2d>(), material);
        finish_loads();
    }

    // Compares every opaque picture pixel of a creature drawn at world
    // (x, 0): the picture's colour times the outfit colour of the part its
    // mask marks (untinted without a mask layer), lightened when hovered.
    // Counts the pixels of each part seen, so that a test can insist that
    // every part was checked.
    std::array<int, 5> expect_creature(const engine::render::CapturedImage& image, const AgentInstance& r, float x) {
        std::array<int, 5> seen{};  // head, body, legs, feet, untinted
        const int columns = static_cast<int>(sheet.grid_size[0]);
        // Ids count along the rows of the sheet: with 10 columns, id 23 is column 3 of row 2, at
        // pixel (96, 64).
        const auto cell = [&](std::uint32_t id) { return std::pair<int, int>(id % columns * 32, id / columns * 32); };
        const auto [px, py] = cell(r.sprites[0]);
        const auto [mx, my] = cell(r.sprites[1]);
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const Rgba picture = texel(pixels, px + i, py + j);
                // A pixel that is not fully opaque mixes with what lies behind it, which the
                // expected colour below does not model.
                if (picture[3] != 255) continue;
                // Read even when the record has no mask layer, so sprites[1] must still name a
                // cell inside the sheet.
                const Rgba mask = texel(pixels, mx + i, my + j);
                int part = 4;
                if (r.layer_count >= 2 && mask[3] == 255) {
                    // The mask marks the head yellow, the body red, the legs green and the feet
                    // blue. Any other mix, such as white or black, leaves part at 4, untinted.
                    const bool red = mask[0] > 127, green = mask[1] > 127, blue = mask[2] > 127;
                    if (red && green && !blue) part = 0;
                    else if (red && !green && !blue) part = 1;
                    else if (!red && green && !blue) part = 2;
                    else if (!red && !green && blue) part = 3;
                }
                ++seen[part];
                // White decodes to 1.0 in linear light, so an untinted pixel keeps the picture's
                // colour.
                std::array<int, 3> tint{255, 255, 255};
                if (part < 4) {
                    // Part 2 of 0x37935a21 shifts down by 16 bits and the cast keeps 0x93, the
                    // legs.
                    const auto c = agent::material::outfit_color(static_cast<std::uint8_t>(r.colors >> (8 * part)));
                    tint = {c[0], c[1], c[2]};
                }
                const auto [sx, sy] = screen_of(x, 0, {32, 32}, i, j);
                const Rgba got = pixel(image, sx, sy);
                for (int k = 0; k < 3; ++k) {
                    // The product is taken in linear light: 128 tinted by 128 gives 61, where
                    // multiplying the bytes themselves would give 64.
                    double want = to_linear(picture[k]) * to_linear(tint[k]);
                    // Hovering closes 8 percent of the gap to white, so black rises to 0.08 and
                    // 0.5 to 0.54, and nothing exceeds 1.
                    if (r.hovered) want += (1.0 - want) * 0.08;
                    if (std::abs(got[k] - to_srgb(want)) > 3) {
                        ADD_FAILURE() << "cell pixel (" << i << ", " << j << ") part " << part << " channel " << k
                                      << ": got " << got[k] << ", want " << to_srgb(want);
                        // Stops at the first wrong channel, or one fault would report up to a
                        // thousand pixels. The counts are then partial.
                        return seen;
                    }
                }
            }
        return seen;
    }

    core::sprite::SharedSpriteGroup still;
    core::sprite::SheetInfo sheet;
    engine::render::Image pixels;
    core::instances::InstanceManager<AgentInstance> instances;
    Handle<engine::asset::StorageBuffer> buffer;
    Handle<engine::render::Material2d> material;
    Handle<engine::render::Mesh> mesh;
};

TEST_F(AgentMaterialDraw, OutfitColoursTintTheMaskedParts) {
    struct Case {
        const char* name;
        AgentInstance record;
    };
    AgentInstance hovered = facing_record(1, colors(0x21, 0x5a, 0x93, 0x37));
    hovered.hovered = 1;
    AgentInstance without_mask = facing_record(3, colors(0x13, 0x45, 0x8a, 0xc7));
    // The mask's id stays in sprites[1] and only the count drops, so it must be the count that
    // turns the tint off.
    without_mask.layer_count = 1;
    const Case cases[] = {
        {"facing south", facing_record(2, colors(0x13, 0x45, 0x8a, 0xc7))},
        {"hovered, facing east", hovered},
        {"no mask layer", without_mask},
    };
    std::vector<std::pair<AgentInstance, float>> creatures;
    // Centres 64 apart leave 32 clear units between the 32 wide creatures.
    float x = -64;
    for (const Case& c : cases) {
        creatures.emplace_back(c.record, x);
        x += 64;
    }
    draw(creatures);

    const auto image = shot();
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        const auto seen = expect_creature(image, creatures[n].first, creatures[n].second);
        if (creatures[n].first.layer_count >= 2) {
            for (int part = 0; part < 4; ++part) EXPECT_GT(seen[part], 0) << "no pixel of part " << part;
        }
        // Masked outfits have opaque pixels outside their marked parts, and without a mask layer
        // every pixel checked is counted here.
        EXPECT_GT(seen[4], 0) << "untinted pixels";
    }
}

// Two creatures with different facings and colours each show their own
// record; a third between them, on a slot of zeros, draws nothing.
TEST_F(AgentMaterialDraw, EachCreatureShowsTheRecordItsTagNames) {
    // The two records share no colour byte, so a creature showing the other's record gives wrong
    // tints.
    const AgentInstance north = facing_record(0, colors(0x05, 0x06, 0x07, 0x08));
    const AgentInstance west = facing_record(3, colors(0xf1, 0xe2, 0xd3, 0xc4));
    // The middle square spans -16 to 16 and its neighbours start at 24 on either side, so anything
    // found inside it comes from the record of zeros.
    draw({{west, 40}, {AgentInstance{}, 0}, {north, -40}});
    const auto image = shot();
    expect_creature(image, west, 40);
    expect_creature(image, north, -40);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            const auto [sx, sy] = screen_of(0, 0, {32, 32}, i, j);
            ASSERT_EQ(pixel(image, sx, sy), (Rgba{0, 0, 0, 255})) << i << ", " << j;
        }
}

// The low hex digit is the hue step and the high one the shade: 0x36 is hue 6 at shade 3. Hue 0
// holds the greys, from white at 0x00 to black at 0xf0.
TEST(OutfitColor, ByteZeroIsWhiteAndHuesArePure) {
    EXPECT_EQ(agent::material::outfit_color(0x00), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(agent::material::outfit_color(0xf0), (std::array<std::uint8_t, 3>{0, 0, 0}));
    // Hue step 1 is red, 6 green and 11 blue at full saturation (shade 3).
    EXPECT_EQ(agent::material::outfit_color(0x31), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(agent::material::outfit_color(0x36), (std::array<std::uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(agent::material::outfit_color(0x3b), (std::array<std::uint8_t, 3>{0, 0, 255}));
}

}  // namespace
