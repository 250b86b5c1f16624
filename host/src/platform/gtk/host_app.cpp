#include "platform/gtk/host_app.h"

#include <system_error>
#include <utility>

#include "bridge/host_routes.h"
#include "lib/app_identity.h"
#include "lib/application_id.h"
#include "lib/locations.h"
#include "lib/os_error.h"
#include "platform/gtk/book_scheme.h"
#include "platform/gtk/bridge.h"
#include "platform/gtk/fatal.h"
#include "platform/gtk/menu_bar.h"
#include "platform/gtk/opener.h"
#include "platform/gtk/page_scheme.h"
#include "platform/gtk/update_request.h"
#include "platform/gtk/web_view.h"
#include "settings/reading_places.h"
#include "settings/settings_store.h"

namespace korvane::gtk {
namespace {

// The window's own background matches the page's dark background, so that neither the area
// around the web view nor a resize ever flashes a light colour.
void paint_window_dark(GtkWindow* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    const std::string rule = std::string("window { background-color: ") + kDarkBackground + "; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

}  // namespace

HostApp::HostApp(std::filesystem::path data_dir, std::unique_ptr<PlatformServices> services)
    : data_dir_(std::move(data_dir)),
      services_(std::move(services)),
      folder_watch_([this] { emit_event(kBookChangedEvent, "null"); }) {
    declare_host_routes(routes_, state_, *this);
    // One program per user and session bus: a second start hands its folder over through
    // GApplication's "open" and ends. The program name set in main ("korvane") still names the
    // window class, matching korvane.desktop. Without a session bus the program runs on its own.
    const std::string id = application_id_for(data_dir_);
    application_ = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(application_, "open", G_CALLBACK(on_open), this);
}

HostApp::~HostApp() { g_object_unref(application_); }

int HostApp::run(const std::optional<std::string>& folder) {
    running_ = true;
    // GApplication registers on the bus and then either opens the folder here ("open"), hands
    // it to the running program, or just starts ("activate"). main has read the options.
    std::string program = "korvane";
    std::vector<char*> argv = {program.data()};
    std::string folder_arg = folder.value_or("");
    if (folder) argv.push_back(folder_arg.data());
    argv.push_back(nullptr);
    int status = g_application_run(G_APPLICATION(application_), static_cast<int>(argv.size() - 1), argv.data());
    running_ = false;
    return status != 0 ? status : exit_status_;
}

void HostApp::on_activate(GtkApplication*, gpointer self_ptr) {
    static_cast<HostApp*>(self_ptr)->show_main_window();
}

// The first folder given wins; the file manager and the command line give one.
void HostApp::on_open(GApplication*, GFile** files, gint n_files, const gchar*, gpointer self_ptr) {
    auto& self = *static_cast<HostApp*>(self_ptr);
    if (n_files > 0) {
        // A location with no local path (a remote one) goes to the reader by its name, and the
        // reader finds no folder there.
        char* path = g_file_get_path(files[0]);
        if (!path) path = g_file_get_parse_name(files[0]);
        self.open_request_ = open_request_for(path);
        g_free(path);
    }
    self.show_main_window();
    // The page takes the request when it starts; a page already running is told here.
    self.emit_event(kOpenRequestEvent, "null");
}

void HostApp::show_main_window() {
    if (window_) {
        gtk_window_present(window_);
        return;
    }
    create_main_window();
    run_setup_step();
}

void HostApp::create_main_window() {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    gtk_window_set_default_icon_name("korvane");

    WebKitWebContext* context = create_web_context();
    register_book_scheme(context, state_);
    WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
    web_view_ = create_web_view(context, content_manager, services_->drives_web_view());
    bridge_ = std::make_unique<Bridge>(routes_, content_manager, web_view_);
    services_->attach(context, web_view_, content_manager);
    g_object_unref(content_manager);
    g_object_unref(context);

    window_ = GTK_WINDOW(gtk_application_window_new(application_));
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    gtk_window_set_title(window_, kWindowTitle);
    gtk_window_set_default_size(window_, kWindowWidth, kWindowHeight);
    gtk_window_set_resizable(window_, TRUE);
    GdkGeometry minimum = {};
    minimum.min_width = kWindowMinWidth;
    minimum.min_height = kWindowMinHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    paint_window_dark(window_);

    layout_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(layout_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), layout_);

    webkit_web_view_load_uri(web_view_, kPageUrl);
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_widget_grab_focus(GTK_WIDGET(web_view_));
}

void HostApp::run_setup_step() {
    load_settings(state_, data_dir_);
    load_reading_places(state_.reading_places, data_dir_);

    menu_bar_ = build_menu_bar(*this, window_, web_view_);
    if (!menu_bar_) fatal("menu: the menu bar could not be built");
    gtk_box_pack_start(GTK_BOX(layout_), menu_bar_, FALSE, FALSE, 0);
}

void HostApp::set_menu_enabled(const std::string& event, bool enabled) {
    if (menu_bar_) set_menu_item_enabled(menu_bar_, event, enabled);
}

void HostApp::run_off_loop(std::function<void()> work, std::function<void()> done) {
    off_loop_.run(std::move(work), std::move(done));
}

std::optional<std::filesystem::path> HostApp::resource_dir() const {
    std::string error;
    auto exe = executable_path(error);
    if (!exe) return std::nullopt;
    return resource_dir_for_executable(*exe);
}

std::optional<std::filesystem::path> HostApp::executable_path(std::string& error) const {
    std::error_code code;
    auto path = std::filesystem::read_symlink("/proc/self/exe", code);
    if (code) {
        error = os_error_text(code.value());
        return std::nullopt;
    }
    return path;
}

bool HostApp::request_exit(int status) {
    if (!running_) return false;
    exit_status_ = status;
    g_application_quit(G_APPLICATION(application_));
    return true;
}

void HostApp::emit_event(const std::string& name, const std::string& payload_json) {
    if (bridge_) bridge_->emit(name, payload_json);
}

void HostApp::watch_book_folder(const std::optional<std::filesystem::path>& folder) {
    folder_watch_.watch(folder);
}

void HostApp::pick_folder(const std::string& title, CallReplyPtr reply) {
    services_->pick_folder(window_, title, std::move(reply));
}

void HostApp::show_message(const MessageRequest& request, CallReplyPtr reply) {
    services_->show_message(window_, request, std::move(reply));
}

void HostApp::open_url(const std::string& url, CallReplyPtr reply) { gtk::open_url(url, std::move(reply)); }

void HostApp::fetch_update_manifest(const std::string& url, CallReplyPtr reply) {
    gtk::fetch_update_manifest(url, std::move(reply));
}

std::optional<OpenRequest> HostApp::take_open_request() { return std::exchange(open_request_, std::nullopt); }

}  // namespace korvane::gtk
