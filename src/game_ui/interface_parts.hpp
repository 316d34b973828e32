#pragma once
// The game interface's refreshing systems stand in the Update step
// core::UpdateStep::Interface, in these parts, in this order (the game
// interface's plugin configures them). Several parts write the same kinds of
// data, each on its own entities: texts, nodes, colours, the input focus.
namespace game_ui {

enum class InterfacePart {
    Chat,
    // The title screen's busy spinner.
    Title,
    // The character list and the login screen's routing.
    Login,
    Skills,
    Shop,
    ActionBar,
    Settings,
    // The top panel's bars and the game view's frame.
    TopPanel,
    // The ping and frame-rate readouts.
    Readouts,
    // The dialogs' keys and the panel buttons' hover (modal::ModalKeyboardSet).
    Modal,
    // The login form, after the dialogs' keys.
    LoginForm,
    // Context menus, once everything that may open or move one has run.
    Menus,
};

}  // namespace game_ui
