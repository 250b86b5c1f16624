/*
 * Builds the WebKit context and the view that shows the page. The context comes first, since the
 * view is constructed on it and relies on the scheme registered there; settings, background and
 * navigation guard are in place before the caller gets the view and can load anything.
 */
#include "platform/gtk/web_view.h"

#include "lib/app_identity.h"
#include "platform/gtk/navigation_guard.h"
#include "platform/gtk/page_scheme.h"

namespace korvane::gtk {

WebKitWebContext* create_web_context() {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(context);
    return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               bool controlled_by_automation) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    // The context, content manager and automation flag can be set only at construction, so they
    // are passed here and not through setters.
    auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                                  "web-context", context,
                                                  "user-content-manager", content_manager,
                                                  "settings", settings,
                                                  "is-controlled-by-automation", controlled_by_automation,
                                                  nullptr));
    g_object_unref(settings);

    GdkRGBA dark;
    // If the colour does not parse, WebKit's default background stays.
    if (gdk_rgba_parse(&dark, kDarkBackground)) webkit_web_view_set_background_color(web_view, &dark);

    attach_navigation_guard(web_view);
    return web_view;
}

}  // namespace korvane::gtk
