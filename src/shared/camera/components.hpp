#pragma once
// What the rest of the client knows of the cameras: their sizes, depth
// ranges, layers and orders, the markers on the game and HUD cameras, and
// the two images they draw into. Plain data, so that modules placing things
// for these cameras need none of the code that spawns them (cameras.hpp).
#include "engine/asset/handle.hpp"
#include "engine/render/components.hpp"

namespace camera {

// The world area the game camera shows, whatever the image's pixel size:
// fifteen by eleven tiles of 32 units.
inline constexpr float kViewWidth = 480;
inline constexpr float kViewHeight = 352;
// The game image: two pixels per world unit. Its size never changes.
inline constexpr int kGameImageWidth = 960;
inline constexpr int kGameImageHeight = 704;

// Depth ranges (camera z − item z must lie in [near, far]). The HUD camera
// reaches twice as far above itself so that HUD roots, 4866064 above the
// camera, and everything under them are drawn.
inline constexpr float kGameNear = -4866048;
inline constexpr float kGameFar = 4866048;
inline constexpr float kHudNear = -9732128;
inline constexpr float kHudFar = 4866048;
// Height of the viewport text root above the HUD camera: in front of every
// world sprite.
inline constexpr float kHudRootDepth = 4866064;

inline constexpr unsigned kWorldLayer = 0;
inline constexpr unsigned kUiLayer = 1;
inline constexpr unsigned kHudLayer = 2;

inline constexpr int kHudCameraOrder = -1;
inline constexpr int kGameCameraOrder = 0;
inline constexpr int kUiCameraOrder = 1;

// Marks the camera that draws the world into the game image.
struct GameCamera {};
// Marks the camera, a child of the game camera, that draws the HUD layer.
struct HudCamera {};

// The image the game camera draws into (960 by 704 pixels).
struct GameRenderTexture {
    engine::asset::Handle<engine::render::Image> image;
};
// The image the HUD camera draws into; its size follows the game viewport.
struct HudRenderTexture {
    engine::asset::Handle<engine::render::Image> image;
};

}  // namespace camera
