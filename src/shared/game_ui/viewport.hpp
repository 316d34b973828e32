#pragma once
// The marks of the on-screen frame of the game view, set by the game
// interface layout: the area, the frame inside it and the image node that
// shows the game image. What is placed over the game view is placed by them.
namespace game_ui::game_overlay {

// The area that holds the game view.
struct GameViewportContainer {};
// The frame, a child of the area, sized here.
struct GameViewportBorder {};
// The image node showing the game image, inside the frame.
struct GameViewport {};

// What the area's frame and padding take from it on each axis, logical pixels.
inline constexpr float kViewportFrameInset = 8;

}  // namespace game_ui::game_overlay
