// Laying out the short labels of a busy frame (name plates, counts, damage
// numbers): the cold cost of shaping and rasterising them, the warm cost of a
// new layout with every glyph already in the atlas, and the per-frame cost of
// re-requesting unchanged labels, which should be a comparison each.
#include "engine/text/layout_cache.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine::text;

constexpr int label_count = 1000;

std::shared_ptr<Font> font() {
    static auto loaded = Font::from_file(std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts/Verdana.ttf");
    return loaded.font;
}

std::vector<TextBlock> labels() {
    std::vector<TextBlock> out;
    out.reserve(label_count);
    for (int i = 0; i < label_count; ++i) {
        TextBlock b;
        TextSection s;
        s.text = (i % 3 == 0) ? "Rat " + std::to_string(i) : (i % 3 == 1) ? std::to_string(i * 7 - 300) : "Guard \u00b7 " + std::to_string(i);
        s.font = font();
        s.size = 11.0f;
        s.smoothing = (i % 2) ? Smoothing::None : Smoothing::AntiAliased;
        s.line_height = LineHeight::absolute(13.0f);
        b.sections.push_back(std::move(s));
        b.justify = Justify::Center;
        out.push_back(std::move(b));
    }
    return out;
}

// Fresh glyph cache each iteration: shaping plus rasterising every glyph.
void BM_LabelsCold(benchmark::State& state) {
    if (!font()) return state.SkipWithError("font missing: run scripts/prepare-assets.sh");
    const auto blocks = labels();
    for (auto _ : state) {
        GlyphCache glyphs;
        for (const auto& b : blocks) benchmark::DoNotOptimize(layout_text(b, glyphs));
    }
    state.SetItemsProcessed(state.iterations() * label_count);
}
BENCHMARK(BM_LabelsCold)->Unit(benchmark::kMillisecond);

// Glyphs already rasterised: what a changed label costs.
void BM_LabelsRelayout(benchmark::State& state) {
    if (!font()) return state.SkipWithError("font missing: run scripts/prepare-assets.sh");
    const auto blocks = labels();
    GlyphCache glyphs;
    for (const auto& b : blocks) layout_text(b, glyphs);
    for (auto _ : state) {
        for (const auto& b : blocks) benchmark::DoNotOptimize(layout_text(b, glyphs));
    }
    state.SetItemsProcessed(state.iterations() * label_count);
}
BENCHMARK(BM_LabelsRelayout)->Unit(benchmark::kMillisecond);

// One frame of 1,000 unchanged labels: each is compared with its inputs and
// its existing layout is kept.
void BM_LabelsUnchangedFrame(benchmark::State& state) {
    if (!font()) return state.SkipWithError("font missing: run scripts/prepare-assets.sh");
    const auto blocks = labels();
    GlyphCache glyphs;
    std::vector<CachedTextLayout> cached(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) cached[i].update(blocks[i], glyphs);
    std::size_t relaid = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) relaid += cached[i].update(blocks[i], glyphs);
    }
    if (relaid != 0) state.SkipWithError("an unchanged label was laid out again");
    state.SetItemsProcessed(state.iterations() * label_count);
}
BENCHMARK(BM_LabelsUnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
