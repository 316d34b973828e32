#version 430 core
// Creatures: each instance draws up to six cells of its material's sprite
// sheet, bottom first, chosen by the record its mesh tag names.
//
// The layers come in pairs: a picture and then its colour mask, as outfits
// are drawn (an odd last layer is a picture without a mask). Where the mask
// is yellow the picture takes the head colour, red the body, green the legs
// and blue the feet, multiplied in; elsewhere it keeps its own colours.
//
// The mesh is a 32 x 32 quad whose centre lies at (+16, -16) from the
// creature's origin: it runs from the origin 32 units right and 32 down, so
// that a creature covers its tile as the items lying there do. Its texture
// coordinates run over one cell, top-left (0, 0); the cell size is the
// sheet's size divided by its grid. The box (x, y, width, height in the
// cell's pixels from its top-left corner) keeps only the pixels inside it;
// the shift moves the picture shift.x pixels left and shift.y pixels up. A
// hovered creature is lightened. A record of zeros draws nothing.

// 64 bytes per record, the layout of AgentInstance.
struct AgentRecord {
    uint sprites[6];
    uint layer_count;
    uint colors;  // head, body, legs, feet from the lowest byte up
    vec2 box_origin;
    vec2 box_size;
    vec2 shift;
    uint hovered;
    uint padding;
};
layout(std430, binding = 3) readonly buffer Instances {
    AgentRecord records[];
};
layout(std140, binding = 2) uniform Params {
    vec2 grid_size;        // columns, rows
    float shader_param_0;  // how far a hovered creature is lightened
    float shader_param_1;  // mask texels less opaque than this tint nothing
    float shader_param_2;  // strength of the outfit colours
};
layout(binding = 0) uniform sampler2D sheet;

#ifdef VERTEX
out vec2 cell_uv;
flat out uint tag;
void main() {
    AgentRecord r = records[instance_mesh_tag];
    vec2 local = vertex_position + vec2(-r.shift.x, r.shift.y);
    gl_Position = camera_to_clip(mesh_to_camera(local));
    cell_uv = vertex_uv;
    tag = instance_mesh_tag;
}
#endif

#ifdef FRAGMENT
in vec2 cell_uv;
flat in uint tag;
out vec4 color;

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
}

// The colour an outfit colour byte stands for (sRGB): the low four bits pick
// the hue, 0 being grey; the high four the shade. Byte 0 is white.
// Keep in step with agent::material::outfit_color.
vec3 outfit_color(uint value) {
    uint hue_step = value & 15u;
    uint shade = value >> 4u;
    if (hue_step == 0u) return vec3(1.0 - float(shade) / 15.0);
    float hue = float(hue_step - 1u) / 15.0;
    float saturation = float((shade & 3u) + 1u) / 4.0;
    float brightness = 1.0 - float(shade >> 2u) * 0.25;
    vec3 pure = clamp(abs(fract(hue + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return brightness * mix(vec3(1.0), pure, saturation);
}

// Which outfit part a mask texel marks: 0 head, 1 body, 2 legs, 3 feet, or
// -1 for none.
int mask_part(vec4 m) {
    if (m.a < shader_param_1) return -1;
    bvec3 on = greaterThan(m.rgb, vec3(0.5));
    if (on.r && on.g && !on.b) return 0;
    if (on.r && !on.g && !on.b) return 1;
    if (!on.r && on.g && !on.b) return 2;
    if (!on.r && !on.g && on.b) return 3;
    return -1;
}

// Pixel `pixel` of sprite `id`'s cell: cells are numbered row by row from
// the top-left corner.
vec4 cell_texel(uint id, vec2 pixel, vec2 size, vec2 cell_size) {
    uint columns = max(uint(grid_size.x), 1u);
    vec2 cell = vec2(float(id % columns), float(id / columns));
    return texture(sheet, (cell * cell_size + pixel + 0.5) / size);
}

void main() {
    AgentRecord r = records[tag];
    vec2 size = vec2(textureSize(sheet, 0));
    vec2 cell_size = size / max(grid_size, vec2(1.0));
    vec2 pixel = clamp(floor(cell_uv * cell_size), vec2(0.0), cell_size - 1.0);
    if (any(lessThan(pixel, r.box_origin)) || any(greaterThanEqual(pixel, r.box_origin + r.box_size))) discard;

    vec4 result = vec4(0.0);
    uint count = min(r.layer_count, 6u);
    for (uint i = 0u; i < count; i += 2u) {
        vec4 picture = cell_texel(r.sprites[i], pixel, size, cell_size);
        if (i + 1u < count) {
            vec4 mask = cell_texel(r.sprites[i + 1u], pixel, size, cell_size);
            int part = mask_part(mask);
            if (part >= 0) {
                vec3 tint = srgb_to_linear(outfit_color((r.colors >> (8u * uint(part))) & 255u));
                picture.rgb *= mix(vec3(1.0), tint, shader_param_2);
            }
        }
        // This layer over what lies below it (straight alpha).
        float alpha = picture.a + result.a * (1.0 - picture.a);
        if (alpha > 0.0) result.rgb = (picture.rgb * picture.a + result.rgb * result.a * (1.0 - picture.a)) / alpha;
        result.a = alpha;
    }
    if (r.hovered != 0u) result.rgb = mix(result.rgb, vec3(1.0), shader_param_0);
    color = result;
}
#endif
