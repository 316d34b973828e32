#version 430 core
// Each instance reads its 32-byte record, picked by its mesh tag: a colour
// and an offset in world units.
struct Record {
    vec4 color;
    vec2 offset;
    vec2 unused;
};
layout(std430, binding = 3) readonly buffer Records {
    Record records[];
};
out vec4 record_color;
void main() {
    Record r = records[instance_mesh_tag];
    gl_Position = camera_to_clip(mesh_to_camera(vertex_position) + r.offset);
    record_color = r.color;
}
//--- fragment
in vec4 record_color;
out vec4 color;
void main() { color = record_color; }
