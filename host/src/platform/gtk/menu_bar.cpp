/*
 * Turns the menu model into a GTK menu bar and carries out what its items choose. build_menu_bar
 * comes first: it creates a MenuContext, builds the items and hangs the context on the bar, where
 * the signal handlers and set_menu_item_enabled share it. An activated program item passes its
 * model id to handle_menu_choice, while a standard item is carried out here by run_standard on the
 * window, the web view or the app. Shortcuts and mouse buttons end in the same "activate" signal
 * as a click, so each choice has one path.
 */
#include "platform/gtk/menu_bar.h"

#include <cctype>
#include <map>
#include <string>

#include "lib/app_identity.h"
#include "lib/menu_model.h"
#include "platform/gtk/app_icon.h"

namespace korvane::gtk {
namespace {

// Handlers receive a raw pointer to this, so it has to outlive their connections. Its own pointers
// are borrowed, and its destructor releases none of them.
struct MenuContext {
    AppHandle* app;
    GtkWindow* window;
    WebKitWebView* web_view;
    // Kept alive by the window's reference, since build_menu_bar drops its own.
    GtkAccelGroup* accelerators;
    // The program items by the event they send, and those a mouse button chooses.
    std::map<std::string, GtkWidget*> program_items;
    // Keyed by GDK's button number; if two items name the same button, the one built later wins.
    std::map<guint, GtkWidget*> mouse_buttons;
};

// Trailing fields left out of an initializer keep their defaults, so {"Minimize"} has key 0 and
// gets no shortcut.
struct StandardAction {
    const char* label;
    guint key = 0;  // 0: no shortcut
    GdkModifierType modifiers = GdkModifierType(0);
    // The web view handles its own clipboard and selection keys, so those shortcuts are only
    // shown in the menu; binding them on the window would take them away from text fields in
    // the page. It has no keys for undo and redo, so those are bound like the menu's own.
    bool shown_only = false;
    // A second, unlabelled shortcut for the same item (0: none).
    guint other_key = 0;
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// The about item and separators fall to the empty label: standard_item takes the about label from
// the model and returns before this call for a separator.
StandardAction standard_action(StandardItem item) {
    switch (item) {
    case StandardItem::hide: return {"Hide Korvane"};
    case StandardItem::quit: return {"Quit Korvane", GDK_KEY_q, kCtrl};
    case StandardItem::close_window: return {"Close Window", GDK_KEY_w, kCtrl};
    case StandardItem::undo: return {"Undo", GDK_KEY_z, kCtrl};
    // The false is spelled out only to reach other_key. Redo thus shows Ctrl+Shift+Z and also
    // answers to Ctrl+Y, because standard_item binds other_key with kCtrl.
    case StandardItem::redo: return {"Redo", GDK_KEY_z, kCtrlShift, false, GDK_KEY_y};
    case StandardItem::cut: return {"Cut", GDK_KEY_x, kCtrl, true};
    case StandardItem::copy: return {"Copy", GDK_KEY_c, kCtrl, true};
    case StandardItem::paste: return {"Paste", GDK_KEY_v, kCtrl, true};
    case StandardItem::select_all: return {"Select All", GDK_KEY_a, kCtrl, true};
    case StandardItem::toggle_full_screen: return {"Toggle Full Screen", GDK_KEY_F11};
    case StandardItem::minimize: return {"Minimize"};
    case StandardItem::zoom: return {"Zoom"};
    default: return {""};
    }
}

// A window that is not realized yet has no GdkWindow, and the answer is then false.
bool window_has_state(GtkWindow* window, GdkWindowState state) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window && (gdk_window_get_state(gdk_window) & state);
}

constexpr int kAboutLogoSize = 128;

void show_about(GtkWindow* window) {
    GdkPixbuf* logo = load_app_icon(kAboutLogoSize);
    // Without a picture GTK's about panel shows its own placeholder, so then name the icon,
    // which an installed program has in the icon theme.
    if (logo) {
        gtk_show_about_dialog(window, "program-name", kProductName, "version", kVersion,
                              "comments", kDescription, "copyright", "© 2025 Eravevu", "logo", logo,
                              nullptr);
        // The about dialog holds its own reference to the picture, so this one can go.
        g_object_unref(logo);
    } else {
        gtk_show_about_dialog(window, "program-name", kProductName, "version", kVersion,
                              "comments", kDescription, "copyright", "© 2025 Eravevu",
                              "logo-icon-name", "korvane", nullptr);
    }
}

void run_standard(const MenuContext& context, StandardItem item) {
    GtkWindow* window = context.window;
    auto edit = [&](const char* command) {
        webkit_web_view_execute_editing_command(context.web_view, command);
    };
    switch (item) {
    case StandardItem::about: show_about(window); break;
    case StandardItem::hide: break;  // not in this platform's menus
    case StandardItem::minimize: gtk_window_iconify(window); break;
    // Goes through the app handle rather than closing the window, so that the exit status is
    // recorded before the loop ends.
    case StandardItem::quit: context.app->request_exit(0); break;
    case StandardItem::close_window: gtk_window_close(window); break;
    case StandardItem::undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case StandardItem::redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case StandardItem::cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case StandardItem::copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case StandardItem::paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case StandardItem::select_all: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case StandardItem::toggle_full_screen:
        // The state is asked of the window each time instead of being remembered here, so a change
        // made by the window manager does not turn the toggle around.
        if (window_has_state(window, GDK_WINDOW_STATE_FULLSCREEN))
            gtk_window_unfullscreen(window);
        else
            gtk_window_fullscreen(window);
        break;
    case StandardItem::zoom:
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        break;
    case StandardItem::separator: break;
    }
}

// Gives a standard item its main shortcut, either bound on the window's accelerator group or
// merely drawn beside the label. The drawn form relies on the item's child being a GtkAccelLabel,
// which gtk_menu_item_new_with_label creates.
void add_shortcut(GtkWidget* item, const MenuContext& context, guint key, GdkModifierType modifiers,
                  bool shown_only) {
    if (key == 0) return;
    if (shown_only)
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key, modifiers);
    else
        gtk_widget_add_accelerator(item, "activate", context.accelerators, key, modifiers,
                                   GTK_ACCEL_VISIBLE);
}

GtkWidget* program_item(const MenuItem& model, MenuContext* context) {
    GtkWidget* item = gtk_menu_item_new_with_label(model.label.c_str());
    // The item owns a copy of the id, freed with it, so the handler does not depend on the model's
    // string.
    g_object_set_data_full(G_OBJECT(item), "kv-event", g_strdup(model.id.c_str()), g_free);
    // The unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast.
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer data) {
                         auto* context = static_cast<MenuContext*>(data);
                         handle_menu_choice(*context->app, static_cast<const char*>(
                                                               g_object_get_data(G_OBJECT(item), "kv-event")));
                     }), context);
    bool first = true;
    for (const Shortcut& shortcut : model.shortcuts) {
        // A key name takes precedence, then a function key, then a letter. Function key 5 gives
        // GDK_KEY_F1 + 4, which is F5; the letter 'O' is lowered to 'o' first, and Shift is
        // expressed only through the modifiers.
        guint key = shortcut.key_name ? gdk_keyval_from_name(shortcut.key_name)
                    : shortcut.function_key
                        ? GDK_KEY_F1 + static_cast<guint>(shortcut.function_key - 1)
                        : gdk_unicode_to_keyval(static_cast<guint32>(
                              std::tolower(static_cast<unsigned char>(shortcut.letter))));
        auto modifiers = GdkModifierType((shortcut.ctrl ? GDK_CONTROL_MASK : 0) |
                                         (shortcut.shift ? GDK_SHIFT_MASK : 0) |
                                         (shortcut.alt ? GDK_MOD1_MASK : 0));
        // The menu shows the first shortcut; the others work without being shown.
        gtk_widget_add_accelerator(item, "activate", context->accelerators, key, modifiers,
                                   first ? GTK_ACCEL_VISIBLE : GtkAccelFlags(0));
        first = false;
    }
    // This is how set_menu_item_enabled finds the item later; a repeated id would leave only the
    // last item reachable.
    context->program_items[model.id] = item;
    if (model.mouse_button) context->mouse_buttons[static_cast<guint>(model.mouse_button)] = item;
    if (model.starts_disabled) gtk_widget_set_sensitive(item, FALSE);
    return item;
}

// A mouse button that chooses a menu item does so over the page, while the item is enabled.
gboolean on_mouse_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* context = static_cast<MenuContext*>(data);
    // Buttons without an item return FALSE and reach the web view as usual.
    auto found = context->mouse_buttons.find(event->button);
    if (found == context->mouse_buttons.end()) return FALSE;
    // GDK reports a double click as an extra event after its two presses. Accepting only
    // GDK_BUTTON_PRESS makes two quick presses two choices, not three.
    if (event->type == GDK_BUTTON_PRESS && gtk_widget_is_sensitive(found->second))
        gtk_menu_item_activate(GTK_MENU_ITEM(found->second));
    // The button is swallowed even when the item is disabled or the event is a repeat, so the web
    // view never applies its own meaning to it.
    return TRUE;
}

// Builds an item whose action run_standard performs. Separators return early, without a handler or
// a shortcut.
GtkWidget* standard_item(const MenuItem& model, MenuContext* context) {
    if (model.standard == StandardItem::separator) return gtk_separator_menu_item_new();
    StandardAction action = standard_action(model.standard);
    const char* label = model.standard == StandardItem::about ? model.label.c_str() : action.label;
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    // The enum value is stored in the pointer itself, so there is nothing to free.
    g_object_set_data(G_OBJECT(item), "kv-standard", GINT_TO_POINTER(static_cast<int>(model.standard)));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer data) {
                         auto standard = static_cast<StandardItem>(
                             GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kv-standard")));
                         run_standard(*static_cast<MenuContext*>(data), standard);
                     }), context);
    add_shortcut(item, *context, action.key, action.modifiers, action.shown_only);
    if (action.other_key)
        gtk_widget_add_accelerator(item, "activate", context->accelerators, action.other_key, kCtrl,
                                   GtkAccelFlags(0));
    return item;
}

}  // namespace

// The window and web view must already exist. An empty model gives null, before anything has been
// attached to the window.
GtkWidget* build_menu_bar(AppHandle& app, GtkWindow* window, WebKitWebView* web_view) {
    const auto& menus = menu_bar_model();
    if (menus.empty()) return nullptr;

    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(window, accelerators);
    // Lives as long as the menu bar, which lives as long as the program.
    auto* context = new MenuContext{&app, window, web_view, accelerators};
    // The window took its own reference above, and that one keeps the group valid for the items
    // and submenus below.
    g_object_unref(accelerators);

    GtkWidget* bar = gtk_menu_bar_new();
    // Hands ownership of the context to the bar and makes it findable from the bar alone. Both
    // this key and the one read in set_menu_item_enabled must stay the same.
    g_object_set_data_full(G_OBJECT(bar), "kv-menu-context", context,
                           [](gpointer data) { delete static_cast<MenuContext*>(data); });
    for (const Menu& menu : menus) {
        GtkWidget* submenu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
        for (const MenuItem& model : menu.items) {
            GtkWidget* item = model.is_program ? program_item(model, context) : standard_item(model, context);
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
        }
        GtkWidget* title = gtk_menu_item_new_with_label(menu.title.c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    // The handler runs ahead of the web view's own button handling, which is what lets its TRUE
    // keep a press from the page.
    if (!context->mouse_buttons.empty())
        g_signal_connect(web_view, "button-press-event", G_CALLBACK(on_mouse_button), context);
    // The bar has to show itself: HostApp packs it into a window whose gtk_widget_show_all has
    // already run.
    gtk_widget_show_all(bar);
    return bar;
}

// Here `event` is the model id under which program_item filed the item. Standard items are not in
// that map, and an unknown event changes nothing.
void set_menu_item_enabled(GtkWidget* bar, const std::string& event, bool enabled) {
    auto* context = static_cast<MenuContext*>(g_object_get_data(G_OBJECT(bar), "kv-menu-context"));
    if (!context) return;
    auto found = context->program_items.find(event);
    if (found != context->program_items.end()) gtk_widget_set_sensitive(found->second, enabled);
}

}  // namespace korvane::gtk
