#pragma once
// The native menu bar as plain data: titles, program items with their event ids and
// accelerators, and the standard items the platform layer supplies.
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class StandardItem {
    separator, about, hide, quit, close_window,
    undo, redo, cut, copy, paste, select_all,
    toggle_full_screen, minimize, zoom,
};

// A keyboard shortcut of a program item: a letter or sign ('O', '='), a function key (3 for F3)
// or a key by its X name ("Left"), with CmdOrCtrl, Shift and Alt.
struct Shortcut {
    char letter = 0;
    int function_key = 0;
    bool ctrl = true;
    bool shift = false;
    const char* key_name = nullptr;
    bool alt = false;
};

struct MenuItem {
    bool is_program = false;     // program item: sends the event `id` to the page
    std::string id;              // event name, e.g. "menu:open-folder" (program items only)
    std::string label;           // shown text (program items and the about item)
    std::vector<Shortcut> shortcuts;  // program items only; the menu shows the first
    int mouse_button = 0;        // program items: a mouse button (X number) that chooses it too
    bool starts_disabled = false;  // program items: greyed out until the page enables it
    StandardItem standard = StandardItem::separator;  // the kind (standard items only)
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The five menus, left to right, each with its items top to bottom.
const std::vector<Menu>& menu_bar_model();

// An event name is valid when every character is a Unicode letter or digit or one of - / : _
bool is_valid_event_name(std::string_view id);

// Menu-event handler: sends the event `id` with payload null when `id` is valid.
class AppHandle;
void handle_menu_choice(AppHandle& app, std::string_view id);

}  // namespace korvane
