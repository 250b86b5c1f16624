/*
 * Holds a web view to its one page through three signal handlers that attach_navigation_guard
 * connects. decide_policy rules on navigations and new-window requests, refuse_new_view declines
 * to supply a view when one is asked for, and trim_context_menu removes the menu entries that
 * would lead to either or start a download. The handlers share no state; is_page_url alone decides
 * which addresses count as the page.
 */
#include "platform/gtk/navigation_guard.h"

#include "platform/gtk/page_scheme.h"

namespace korvane::gtk {
namespace {

// Returning TRUE tells WebKit that the decision was made here; FALSE, for other decision types
// such as responses, leaves it to WebKit's default.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        // Loading the page, reloading it and jumping to a fragment in it are the only moves.
        // Anything else (a relative link such as other.md, a raw-HTML link the page did not
        // catch) would throw the loaded book away.
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A request without an address is refused like a foreign one.
        if (uri && is_page_url(uri))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Covers links that ask for a new window, whatever their address, even the page's own.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

// A null answer means no view is created, so a script's window.open opens nothing.
GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Works as a list of what to drop: an action not named here, such as copying, stays in the menu.
bool leaves_the_page(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        return true;
    default:
        return false;
    }
}

gboolean trim_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                           WebKitHitTestResult*, gpointer) {
    // Removing an entry changes the menu's own list, so the walk goes over a copy. Only the list
    // nodes are copied, and g_list_free releases just those.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* node = items; node; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        if (leaves_the_page(webkit_context_menu_item_get_stock_action(item)))
            webkit_context_menu_remove(menu, item);
    }
    g_list_free(items);
    // Separators left at either end or doubled up by the removals.
    while (true) {
        // Each pass removes one separator and fetches the list again, since a removal gives its
        // neighbours new positions. With separators as "-", the menu "- Copy - - Inspect -" loses
        // the first, then one of the pair, then the last, leaving "Copy - Inspect". The loop ends
        // because the menu shrinks on every pass but the final one.
        GList* list = webkit_context_menu_get_items(menu);
        GList* bad = nullptr;
        for (GList* node = list; node && !bad; node = node->next) {
            bool separator = webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(node->data));
            bool at_edge = !node->prev || !node->next;
            bool doubled = node->next && webkit_context_menu_item_is_separator(
                                             WEBKIT_CONTEXT_MENU_ITEM(node->next->data));
            if (separator && (at_edge || doubled)) bad = node;
        }
        if (!bad) break;
        webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(bad->data));
    }
    // An empty menu is not shown at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

// Belongs before the first load, as only navigations after the connection are checked.
void attach_navigation_guard(WebKitWebView* web_view) {
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(web_view, "create", G_CALLBACK(refuse_new_view), nullptr);
    g_signal_connect(web_view, "context-menu", G_CALLBACK(trim_context_menu), nullptr);
}

}  // namespace korvane::gtk
