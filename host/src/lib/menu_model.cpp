#include "lib/menu_model.h"

#include <unicode/uchar.h>

#include "lib/app_handle.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

MenuItem program(const char* id, const char* label, std::vector<Shortcut> shortcuts = {}) {
    MenuItem item;
    item.is_program = true;
    item.id = id;
    item.label = label;
    item.shortcuts = std::move(shortcuts);
    return item;
}

Shortcut ctrl(char letter, bool shift = false) { return {.letter = letter, .ctrl = true, .shift = shift}; }
Shortcut alt(const char* key_name) { return {.ctrl = false, .key_name = key_name, .alt = true}; }
Shortcut function_key(int number, bool shift = false) {
    return {.function_key = number, .ctrl = false, .shift = shift};
}

// Back and forward over the reader's jumps: greyed out while there is nowhere to go; the mouse's
// back and forward buttons (8 and 9) choose them too.
MenuItem history(const char* id, const char* label, const char* arrow, int mouse_button) {
    MenuItem item = program(id, label, {alt(arrow)});
    item.mouse_button = mouse_button;
    item.starts_disabled = true;
    return item;
}

MenuItem standard(StandardItem kind, const char* label = "") {
    MenuItem item;
    item.standard = kind;
    item.label = label;
    return item;
}

std::vector<Menu> build_menu_bar() {
    using S = StandardItem;
    const MenuItem separator = standard(S::separator);
    return {
        // Services, Hide Others and Show All have no meaning on the Linux desktop, and Hide is
        // left out too: a hidden GTK window has no dock icon to bring it back (Minimize stays).
        {"Korvane", {standard(S::about, "Korvane について"), separator, standard(S::quit)}},
        {"ファイル",
         {program("menu:open-folder", "フォルダを開く…", {ctrl('O')}), program("menu:reload", "再読込", {ctrl('R')}),
          separator, program("menu:print", "印刷…", {ctrl('P')}), separator,
          program("menu:manual", "取扱説明書を開く"), program("menu:check-update", "更新を確認…"),
          separator, standard(S::close_window)}},
        {"編集",
         {standard(S::undo), standard(S::redo), separator, standard(S::cut), standard(S::copy),
          standard(S::paste), standard(S::select_all), separator,
          program("menu:find", "検索…", {ctrl('F')}),
          program("menu:find-next", "次を検索", {ctrl('G'), function_key(3)}),
          program("menu:find-previous", "前を検索", {ctrl('G', true), function_key(3, true)})}},
        // Ctrl++ is Ctrl+Shift+= on most keyboards; Ctrl+= is the one shown.
        {"表示",
         {history("menu:back", "戻る", "Left", 8), history("menu:forward", "進む", "Right", 9), separator,
          program("menu:zoom-in", "文字を大きく", {ctrl('='), ctrl('+'), ctrl('+', true)}),
          program("menu:zoom-out", "文字を小さく", {ctrl('-')}),
          program("menu:zoom-reset", "標準の文字サイズ", {ctrl('0')}), separator,
          standard(S::toggle_full_screen)}},
        {"ウィンドウ", {standard(S::minimize), standard(S::zoom)}},
    };
}

}  // namespace

const std::vector<Menu>& menu_bar_model() {
    static const std::vector<Menu> menus = build_menu_bar();
    return menus;
}

bool is_valid_event_name(std::string_view id) {
    // An empty name names no event.
    if (id.empty() || !is_valid_utf8(id)) return false;
    for (std::size_t pos = 0; pos < id.size();) {
        const char32_t c = next_code_point(id, pos);
        if (c == '-' || c == '/' || c == ':' || c == '_') continue;
        const auto code = static_cast<UChar32>(c);
        const int8_t type = u_charType(code);
        const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
                             type == U_OTHER_NUMBER;
        if (!numeric && !u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return false;
    }
    return true;
}

void handle_menu_choice(AppHandle& app, std::string_view id) {
    if (!is_valid_event_name(id)) return;
    app.emit_event(std::string(id), "null");
}

}  // namespace korvane
