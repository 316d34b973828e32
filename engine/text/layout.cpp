/*
 * Turns a block of styled sections into line boxes and positioned glyph quads in physical pixels.
 * The sections are checked, flattened into one array of code points and split at newlines; each
 * paragraph is shaped into units, which are then grouped into lines. A last pass places the lines
 * from top to bottom and fetches each glyph from the cache. The stages refer to each other by
 * index (lines to units, units to glyphs, clusters to code points), so the arrays may grow between
 * paragraphs. Widths stay whole 1/64 pixels until placement, which keeps their sums exact.
 */
#include "engine/text/layout.hpp"

#include "engine/text/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

namespace engine::text {

namespace {

bool positive_finite(float v) { return std::isfinite(v) && v > 0.0f; }

struct CodePoint {
    char32_t value;
    std::uint32_t section;
};

// One shaped glyph with the section it belongs to; advances in 1/64 px.
struct Glyph {
    ShapedGlyph shaped;
    std::uint32_t section;
};

// The glyphs of one cluster: the smallest piece a line can be broken into.
struct Unit {
    std::uint32_t first_glyph;
    std::uint32_t glyph_count;
    std::int64_t advance;
    std::uint32_t section;
    // True for U+0020 only; a tab or a no-break space counts as part of a word.
    bool space;
};

struct Line {
    std::uint32_t first_unit = 0;
    // Covers the hanging spaces as well, although width leaves them out.
    std::uint32_t end_unit = 0;
    std::int64_t width = 0;  // without hanging spaces
    // Supplies height and baseline when the line has no units.
    std::uint32_t home_section = 0;
};

// Per-section values at the physical size.
struct SectionStyle {
    float pixel_size;
    float line_height;
    float baseline;  // from the top of a line of this section's own height
};

// Runs before any other work, so the later stages can dereference each font and divide by the
// scale factor unchecked. One bad section rejects the whole block, even if its text is empty.
void validate(const TextBlock& block) {
    if (!positive_finite(block.scale_factor)) {
        throw std::invalid_argument(fmt::format("text scale factor {} is not a positive number", block.scale_factor));
    }
    for (std::size_t i = 0; i < block.sections.size(); ++i) {
        const TextSection& s = block.sections[i];
        if (!s.font) throw std::invalid_argument(fmt::format("text section {} has no font", i));
        if (!positive_finite(s.size) || s.size * block.scale_factor > max_pixel_size) {
            throw std::invalid_argument(fmt::format("text section {} has font size {} at scale factor {}", i, s.size,
                                                    block.scale_factor));
        }
        if (!positive_finite(s.line_height.value)) {
            throw std::invalid_argument(fmt::format("text section {} has line height {}", i, s.line_height.value));
        }
    }
}

std::vector<CodePoint> flatten(const TextBlock& block) {
    std::vector<CodePoint> out;
    for (std::uint32_t s = 0; s < block.sections.size(); ++s) {
        // The output carries over between sections, so a "\r" ending one and a "\n" opening the
        // next still make one break, which belongs to the later section. A lone "\r" stays an
        // ordinary code point.
        for (const DecodedCodePoint& d : decode_utf8(block.sections[s].text)) {
            // "\r\n" is one break: the "\n" is kept, the "\r" dropped.
            if (!out.empty() && out.back().value == U'\r' && d.code_point == U'\n') out.pop_back();
            out.push_back({d.code_point, s});
        }
    }
    return out;
}

// Shapes one paragraph (no "\n" inside), one run per section, appending to
// `glyphs` and `units`. Cluster values are indices into `cps`.
void shape_paragraph(const TextBlock& block, const std::vector<SectionStyle>& styles, const std::vector<CodePoint>& cps,
                     std::size_t begin, std::size_t end, std::vector<Glyph>& glyphs, std::vector<Unit>& units) {
    std::vector<std::pair<char32_t, std::uint32_t>> run;
    for (std::size_t start = begin; start < end;) {
        const std::uint32_t section = cps[start].section;
        std::size_t stop = start;
        run.clear();
        // A run ends where the section changes, so no ligature or kerning pair spans two sections,
        // even if they use the same font.
        while (stop < end && cps[stop].section == section) {
            run.emplace_back(cps[stop].value, static_cast<std::uint32_t>(stop));
            ++stop;
        }
        const TextSection& s = block.sections[section];
        const auto shaped = s.font->shape(run, styles[section].pixel_size, s.features == FontFeatures::Default);
        // A ligature of code points 4 and 5 comes back as one glyph with cluster 4 and makes one
        // unit. A letter and a separate mark glyph that share a cluster also form one unit, so a
        // line break cannot part them.
        for (const ShapedGlyph& g : shaped) {
            // Cluster values are unique across runs and paragraphs, so a change
            // of value is the start of a new unit.
            if (glyphs.empty() || glyphs.back().shaped.cluster != g.cluster) {
                units.push_back({static_cast<std::uint32_t>(glyphs.size()), 0, 0, section, cps[g.cluster].value == U' '});
            }
            Unit& unit = units.back();
            ++unit.glyph_count;
            unit.advance += g.x_advance;
            glyphs.push_back({g, section});
        }
        start = stop;
    }
}

// Greedy line filling of one paragraph's units [begin, end).
void break_lines(const std::vector<Unit>& units, std::uint32_t begin, std::uint32_t end, std::int64_t max_width,
                 std::uint32_t home_section, std::vector<Line>& lines) {
    Line line{begin, begin, 0, home_section};
    std::int64_t pending_spaces = 0;  // spaces after the last word: they hang if the line ends here
    bool has_word = false;
    // Closes the line and opens an empty one at `next`. Pending spaces are dropped from the count,
    // which leaves them hanging; end_unit already covers them.
    const auto finish = [&](std::uint32_t next) {
        lines.push_back(line);
        line = Line{next, next, 0, home_section};
        pending_spaces = 0;
        has_word = false;
    };
    // Spaces enter the width only here, once something follows them on the same line.
    const auto append = [&](const Unit& u, std::uint32_t index) {
        line.width += pending_spaces + u.advance;
        pending_spaces = 0;
        line.end_unit = index + 1;
        has_word = true;
    };

    // Each pass takes one word and the spaces after it. With a limit of 100, words of 60 and 50
    // and a space of 5, 60 + 5 + 50 = 115 is too wide: the second word opens a new line and the
    // first line's width is 60.
    std::uint32_t i = begin;
    while (i < end) {
        std::uint32_t word_end = i;
        std::int64_t word_width = 0;
        while (word_end < end && !units[word_end].space) word_width += units[word_end++].advance;

        if (word_end > i) {
            // Spaces alone do not set has_word, so an indented first word is not pushed down to
            // leave an empty line above it.
            if (has_word && line.width + pending_spaces + word_width > max_width) finish(i);
            if (line.width + pending_spaces + word_width <= max_width) {
                for (std::uint32_t u = i; u < word_end; ++u) append(units[u], u);
            } else {
                // Alone on its line and still too wide: break between clusters.
                for (std::uint32_t u = i; u < word_end; ++u) {
                    // The first cluster is taken however narrow the box is. At width 0, clusters
                    // with a positive advance therefore land one per line.
                    if (has_word && line.width + pending_spaces + units[u].advance > max_width) finish(u);
                    append(units[u], u);
                }
            }
        }
        std::uint32_t spaces_end = word_end;
        while (spaces_end < end && units[spaces_end].space) pending_spaces += units[spaces_end++].advance;
        // Spaces stay on this line even past the limit, so a wrapped line does not begin with
        // them.
        line.end_unit = spaces_end;
        i = spaces_end;
    }
    // Spaces at the very end of a paragraph hang like those at a wrap.
    lines.push_back(line);
}

}  // namespace

TextLayout layout_text(const TextBlock& block, GlyphCache& glyph_cache) {
    validate(block);
    TextLayout layout;
    layout.scale_factor = block.scale_factor;

    const std::vector<CodePoint> cps = flatten(block);
    if (cps.empty()) return layout;

    const float scale = block.scale_factor;
    std::vector<SectionStyle> styles;
    styles.reserve(block.sections.size());
    for (const TextSection& s : block.sections) {
        const float px = s.size * scale;
        const FontMetrics m = s.font->metrics(px);
        // A relative value multiplies the font's own line height, already physical through px; the
        // other kind still has to be scaled.
        const float lh = s.line_height.kind == LineHeight::Kind::Relative ? s.line_height.value * m.line_height()
                                                                           : s.line_height.value * scale;
        // Space beyond ascent and descent is split evenly above and below: ascent 16, descent 4
        // and line height 30 leave 10, so the baseline is 5 + 16 = 21 from the top.
        styles.push_back({px, lh, (lh - (m.ascent + m.descent)) / 2.0f + m.ascent});
    }

    std::int64_t max_width = std::numeric_limits<std::int64_t>::max();
    std::optional<float> box_width;
    // An absent, NaN or positive infinite width keeps the integer maximum, so only newlines break
    // lines. A negative width counts as 0.
    if (block.max_width && !std::isnan(*block.max_width) && *block.max_width < std::numeric_limits<float>::infinity()) {
        box_width = std::max(0.0f, *block.max_width) * scale;
        // Beyond 2^40 px every line fits; the cap keeps the conversion defined.
        max_width = static_cast<std::int64_t>(std::floor(std::min(*box_width, 0x1p40f) * 64.0f + 0.5f));
    }

    std::vector<Glyph> glyphs;
    std::vector<Unit> units;
    std::vector<Line> lines;
    for (std::size_t begin = 0;;) {
        std::size_t end = begin;
        while (end < cps.size() && cps[end].value != U'\n') ++end;
        // An empty paragraph takes the section of the newline that ends it or, after a final
        // newline, of that newline. In the last case begin is above 0, because empty text has
        // already returned.
        const std::uint32_t home = begin < end ? cps[begin].section
                                   : end < cps.size() ? cps[end].section
                                                      : cps[begin - 1].section;
        const auto first_unit = static_cast<std::uint32_t>(units.size());
        shape_paragraph(block, styles, cps, begin, end, glyphs, units);
        // Adds at least one line even without units: "a\n\nb" makes three lines and "a\n" makes
        // two.
        break_lines(units, first_unit, static_cast<std::uint32_t>(units.size()), max_width, home, lines);
        if (end == cps.size()) break;
        begin = end + 1;
    }

    std::int64_t widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // Without a box, lines are justified against the widest one.
    const float box = box_width.value_or(static_cast<float>(widest) / 64.0f);

    float top = 0.0f;
    for (const Line& l : lines) {
        LineBox out;
        out.width = static_cast<float>(l.width) / 64.0f;
        out.top = top;
        float baseline = 0.0f;
        // Height and baseline are maximised separately, so they may come from different sections
        // of the line.
        const auto take_style = [&](std::uint32_t section) {
            out.height = std::max(out.height, styles[section].line_height);
            baseline = std::max(baseline, styles[section].baseline);
        };
        if (l.first_unit == l.end_unit) take_style(l.home_section);
        // Hanging spaces count here too: a section that adds only trailing spaces can still raise
        // the line.
        for (std::uint32_t u = l.first_unit; u < l.end_unit; ++u) take_style(units[u].section);
        // Only the baseline is rounded, to put glyph rows on whole pixels; top keeps its fraction,
        // so rounding errors do not add up from line to line.
        out.baseline = std::round(top + baseline);
        // A cluster wider than the box gives a negative x when centred or right-aligned.
        switch (block.justify) {
            case Justify::Left: out.x = 0.0f; break;
            case Justify::Center: out.x = (box - out.width) / 2.0f; break;
            case Justify::Right: out.x = box - out.width; break;
        }
        out.first_glyph = static_cast<std::uint32_t>(layout.glyphs.size());

        std::int64_t pen = 0;
        for (std::uint32_t u = l.first_unit; u < l.end_unit; ++u) {
            const Unit& unit = units[u];
            for (std::uint32_t g = unit.first_glyph; g < unit.first_glyph + unit.glyph_count; ++g) {
                const Glyph& glyph = glyphs[g];
                const TextSection& section = block.sections[glyph.section];
                const CachedGlyph& cached = glyph_cache.get(*section.font, glyph.shaped.glyph_id,
                                                            styles[glyph.section].pixel_size, section.smoothing);
                // A glyph without a location, such as a space, adds no quad, but its advance still
                // moves the pen.
                if (cached.location) {
                    const PixelRect& r = cached.location->rect;
                    // Rounded from the exact pen for each glyph, so errors do not build up along
                    // the line; the bitmap offset is whole and keeps the edge on a pixel.
                    const float left =
                        std::round(out.x + static_cast<float>(pen + glyph.shaped.x_offset) / 64.0f) + cached.left;
                    // y grows downwards here, while the shaped offset and the bitmap's top count
                    // upwards, so both are subtracted.
                    const float glyph_top =
                        out.baseline - std::round(static_cast<float>(glyph.shaped.y_offset) / 64.0f) - cached.top;
                    const Vec2 size{static_cast<float>(r.width), static_cast<float>(r.height)};
                    // The position stored is the quad's centre: left 10 and width 7 give 13.5,
                    // with both edges on whole pixels.
                    layout.glyphs.push_back({{left + size.x / 2, glyph_top + size.y / 2}, size,
                                             cached.location->page, r, section.color, glyph.section});
                }
                pen += glyph.shaped.x_advance;
            }
        }
        // Counts quads rather than shaped glyphs, so the pair marks exactly this line's range in
        // layout.glyphs.
        out.glyph_count = static_cast<std::uint32_t>(layout.glyphs.size()) - out.first_glyph;
        top += out.height;
        layout.lines.push_back(out);
    }

    // The width is the widest line's, not the box's, so centred or right-aligned glyphs in a wider
    // box can lie beyond it.
    layout.physical_size = {static_cast<float>(widest) / 64.0f, top};
    layout.size = {layout.physical_size.x / scale, layout.physical_size.y / scale};
    return layout;
}

}  // namespace engine::text
