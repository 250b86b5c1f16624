/*
 * Pins the menu bar's contents as data, without a toolkit: titles, items, shortcuts, the items
 * that start disabled, and the rule for event names. The menus are flattened to lines of text by
 * one helper and compared with the expected lines, so a failure shows the whole menu. The last
 * test follows a chosen item to the application, where its id arrives as the name of an event.
 */
#include <gtest/gtest.h>

#include "lib/menu_model.h"
#include "test_support.h"

namespace korvane {
namespace {

// One line per item: "program id|label|key", "standard kind|label" or "---".
std::vector<std::string> describe(const Menu& menu) {
    // The names are looked up by the numeric value of the item's kind, so this list must keep the
    // order of the StandardItem enumeration; a kind added there needs its name at the same place
    // here.
    static const char* kinds[] = {"separator", "about", "hide", "quit", "close_window", "undo", "redo", "cut",
                                  "copy", "paste", "select_all", "toggle_full_screen", "minimize", "zoom"};
    std::vector<std::string> lines;
    for (const MenuItem& item : menu.items) {
        if (item.is_program) {
            std::string keys;
            // Several shortcuts of one item are joined by a space, and modifiers are written in a
            // fixed order, so Shift and Ctrl with G gives "Shift+Ctrl+G" whatever the order in the
            // model.
            for (const Shortcut& key : item.shortcuts) {
                if (!keys.empty()) keys += " ";
                if (key.shift) keys += "Shift+";
                if (key.ctrl) keys += "Ctrl+";
                if (key.alt) keys += "Alt+";
                // A named key such as "Left" goes first, then a function key, where 0 means none,
                // and otherwise the single letter.
                keys += key.key_name       ? std::string(key.key_name)
                        : key.function_key ? "F" + std::to_string(key.function_key)
                                           : std::string(1, key.letter);
            }
            // An item without a shortcut still ends in "|", which sets it apart from the lines of
            // standard items.
            lines.push_back(item.id + "|" + item.label + "|" + keys);
        } else if (item.standard == StandardItem::separator) {
            lines.push_back("---");
        } else {
            std::string line = kinds[static_cast<int>(item.standard)];
            // A standard item shows a label only when the model gives it one, as "about" does and
            // "quit" does not.
            if (!item.label.empty()) line += "|" + item.label;
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(MenuModel, MenusItemsAndAccelerators) {
    const std::vector<Menu>& menus = menu_bar_model();
    // This has to stop the test on a mismatch, because the loop below uses the same index for the
    // model and the five expected menus.
    ASSERT_EQ(menus.size(), 5u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Korvane", {"about|Korvane について", "---", "quit"}},
        {"ファイル",
         {"menu:open-folder|フォルダを開く\u2026|Ctrl+O", "menu:reload|再読込|Ctrl+R", "---",
          "menu:print|印刷\u2026|Ctrl+P", "---", "menu:manual|取扱説明書を開く|",
          "menu:check-update|更新を確認\u2026|", "---", "close_window"}},
        {"編集",
         {"undo", "redo", "---", "cut", "copy", "paste", "select_all", "---", "menu:find|検索\u2026|Ctrl+F",
          "menu:find-next|次を検索|Ctrl+G F3", "menu:find-previous|前を検索|Shift+Ctrl+G Shift+F3"}},
        {"表示",
         {"menu:back|戻る|Alt+Left", "menu:forward|進む|Alt+Right", "---", "menu:zoom-in|文字を大きく|Ctrl+= Ctrl++ Shift+Ctrl++", "menu:zoom-out|文字を小さく|Ctrl+-",
          "menu:zoom-reset|標準の文字サイズ|Ctrl+0", "---", "toggle_full_screen"}},
        {"ウィンドウ", {"minimize", "zoom"}},
    };
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, expected[i].first);
        EXPECT_EQ(describe(menus[i]), expected[i].second) << menus[i].title;
        for (const MenuItem& item : menus[i].items) {
            // Labels use the single character U+2026 and not three dots.
            EXPECT_EQ(item.label.find("..."), std::string::npos) << item.label;
            // The id is sent as an event name when the item is chosen, and a choice with an
            // invalid name is dropped, so a bad id here would give a menu item that does nothing.
            if (item.is_program) EXPECT_TRUE(is_valid_event_name(item.id)) << item.id;
        }
    }
}

// Any item that starts disabled or has a mouse button is collected, so the comparison also proves
// that no other item has either. A button number of 0 means none.
TEST(MenuModel, BackAndForwardStartGreyedOutWithTheirMouseButtons) {
    std::vector<std::string> found;
    for (const Menu& menu : menu_bar_model()) {
        for (const MenuItem& item : menu.items) {
            if (item.starts_disabled || item.mouse_button)
                found.push_back(item.id + " " + std::to_string(item.mouse_button) + (item.starts_disabled ? " off" : " on"));
        }
    }
    EXPECT_EQ(found, (std::vector<std::string>{"menu:back 8 off", "menu:forward 9 off"}));
}

// Letters and digits of any script are allowed, along with "/", "_", ":" and "-". Spaces, dots,
// other marks, an empty name and bytes that are not UTF-8 are refused.
TEST(MenuModel, EventNames) {
    const std::pair<const char*, bool> cases[] = {
        {"menu:open-folder", true},
        {"menu:check-update", true},
        {"a/b_c:D-9", true},
        {"menu:取扱説明書", true},
        {"menu:٣", true},          // digits in the Unicode sense
        {"menu:open folder", false},
        {"menu.reload", false},
        {"menu:reload!", false},
        {"menu:\xFF", false},
        {"", false},
    };
    for (const auto& [id, valid] : cases) EXPECT_EQ(is_valid_event_name(id), valid) << id;
}

// Choosing the same item twice sends two events, each with the payload null. The id with a space
// sends nothing and raises no error.
TEST(MenuModel, ChoiceSendsTheEventOnlyForValidIds) {
    test::FakeApp app;
    handle_menu_choice(app, "menu:check-update");
    handle_menu_choice(app, "menu:check-update");
    handle_menu_choice(app, "bad id");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"menu:check-update", "null"}, {"menu:check-update", "null"}};
    EXPECT_EQ(app.events, expected);
}

}  // namespace
}  // namespace korvane
