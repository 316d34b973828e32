#pragma once
// Markers of the head-up display drawn over the game view by the HUD camera.
namespace overlay {

// The single HUD root under which the text messages over the game view are
// spawned; a child of the HUD camera, so its origin is the view's centre.
struct ViewportTextRoot {};

// A HUD root whose scale follows the game viewport's width, so that one unit
// under it is one logical pixel of the viewport.
struct HudScaled {};

}  // namespace overlay
