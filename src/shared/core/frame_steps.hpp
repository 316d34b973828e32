#pragma once
// Steps of a game frame that systems of several modules stand in. Many of
// them write the same kinds of data (a Text, a Node, a Transform, a colour),
// each on entities of its own; the steps give them a stated order instead of
// the order in which their plugins happened to be added. The core module
// orders the steps as listed; a module names a step with `in_set`, and
// configures it too if it orders anything against it.
namespace core {

// In Update: the world, then what pictures it, then the interface.

enum class UpdateStep {
    // The world moves on by itself: missiles fly, hit numbers and speech
    // rise and fade. Creatures' steps come after it.
    World,
    // Pictures of the world's state: creatures' plates and names, the minimap.
    WorldPictures,
    // The interface's windows are dragged, snapped, resized, scrolled and
    // folded, before their contents refresh.
    Windows,
    // The game interface refreshes its panels, dialogs and readouts.
    Interface,
    // Item windows and icons, which sit in the interface's windows.
    ItemWindows,
};

// In PostUpdate: what places things in the world and on screen, once world
// text is laid out and before transforms propagate.
enum class PlaceStep {
    // Floating hit numbers and speech follow their creatures.
    FloatingTexts,
    // Creatures are shown or hidden and given their place in the draw order.
    Creatures,
    // The camera centres on the player; the hover outline follows the pointer
    // (before the interface layout).
    Player,
    // Text messages take their place in the laid-out game view.
    TextMessages,
    // Draw order becomes depth, once everything that has one is placed.
    DrawOrder,
    // The HUD is scaled and its camera fitted to the laid-out game view.
    Hud,
};

// On entering the game: the interface tree first, then the windows that open
// in its right panel's dock, in the order they stand there from the top. Each
// window step sees what the steps before it spawned (the dock above all),
// though the transition applies the rest of its commands only at its end.
// The game interface, which owns the dock, orders these steps.
enum class EnterGameStep {
    // The interface tree with its panels and docks.
    Interface,
    // The minimap window, at the top of the right panel.
    Minimap,
    // The inventory window, under the minimap.
    Inventory,
    // The button row, under the inventory.
    ButtonRow,
};

}  // namespace core
