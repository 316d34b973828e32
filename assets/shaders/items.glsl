#version 430 core
// Map items, magic effects and missiles: each instance draws one cell of its
// material's sprite sheet, chosen by the record its mesh tag names.
//
// The mesh is a rectangle of one cell (sprite_size) centred on the entity;
// its texture coordinates run over the cell, top-left (0, 0). The record's
// box (x, y, width, height in the cell's pixels from its top-left corner)
// keeps only the pixels inside it, so the pieces of a large object each show
// their own part while drawn at the same place. The shift moves the picture
// shift.x pixels left and shift.y pixels up. A record of zeros has an empty
// box and draws nothing.

// 32 bytes per record, the layout of SpriteInstance.
struct SpriteRecord {
    uint sprite;
    uint reserved;
    vec2 box_origin;
    vec2 box_size;
    vec2 shift;
};
layout(std430, binding = 3) readonly buffer Instances {
    SpriteRecord records[];
};
layout(std140, binding = 2) uniform Grid {
    vec2 grid_size;  // columns, rows
};
layout(std140, binding = 4) uniform Cell {
    vec2 sprite_size;  // one cell's width and height in pixels
};
layout(binding = 0) uniform sampler2D sheet;

#ifdef VERTEX
out vec2 cell_uv;
flat out uint sprite;
flat out vec4 box;
void main() {
    SpriteRecord r = records[instance_mesh_tag];
    vec2 local = vertex_position + vec2(-r.shift.x, r.shift.y);
    gl_Position = camera_to_clip(mesh_to_camera(local));
    cell_uv = vertex_uv;
    sprite = r.sprite;
    box = vec4(r.box_origin, r.box_size);
}
#endif

#ifdef FRAGMENT
in vec2 cell_uv;
flat in uint sprite;
flat in vec4 box;
out vec4 color;
void main() {
    // The cell pixel under this fragment, rows counted from the top.
    vec2 pixel = clamp(floor(cell_uv * sprite_size), vec2(0.0), sprite_size - 1.0);
    if (any(lessThan(pixel, box.xy)) || any(greaterThanEqual(pixel, box.xy + box.zw))) discard;
    // Sprite ids number the cells row by row from the top-left corner.
    uint columns = max(uint(grid_size.x), 1u);
    vec2 cell = vec2(float(sprite % columns), float(sprite / columns));
    vec2 texel = cell * sprite_size + pixel + 0.5;
    color = texture(sheet, texel / vec2(textureSize(sheet, 0)));
}
#endif
