#pragma once
// The running application on GTK: the GtkApplication, the one main window with its web view,
// the bridge, the route table and the shared state. It is the host library's AppHandle.
#include <memory>
#include <optional>
#include <string>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/app_handle.h"
#include "lib/open_request.h"
#include "lib/route_table.h"
#include "platform/gtk/folder_watch.h"
#include "platform/gtk/off_loop_queue.h"
#include "platform/gtk/platform_services.h"
#include "settings/app_state.h"

namespace korvane::gtk {

class Bridge;

class HostApp final : public AppHandle {
public:
    // `data_dir` is the per-user data folder, found before GTK starts (see main.cpp).
    HostApp(std::filesystem::path data_dir, std::unique_ptr<PlatformServices> services);
    ~HostApp() override;

    // Runs the event loop until the program ends and answers the exit status. With `folder`
    // (an absolute path) the program opens it; when a program of this user already runs, the
    // folder is handed to it instead and this one ends at once.
    int run(const std::optional<std::string>& folder);

    std::optional<std::filesystem::path> resource_dir() const override;
    std::optional<std::filesystem::path> executable_path(std::string& error) const override;
    bool request_exit(int status) override;
    void emit_event(const std::string& name, const std::string& payload_json) override;
    void watch_book_folder(const std::optional<std::filesystem::path>& folder) override;
    void pick_folder(const std::string& title, CallReplyPtr reply) override;
    void show_message(const MessageRequest& request, CallReplyPtr reply) override;
    void open_url(const std::string& url, CallReplyPtr reply) override;
    void fetch_update_manifest(const std::string& url, CallReplyPtr reply) override;
    std::optional<OpenRequest> take_open_request() override;
    void set_menu_enabled(const std::string& event, bool enabled) override;
    void run_off_loop(std::function<void()> work, std::function<void()> done) override;

private:
    static void on_activate(GtkApplication* application, gpointer self);
    static void on_open(GApplication* application, GFile** files, gint n_files, const gchar* hint,
                        gpointer self);
    void show_main_window();
    void create_main_window();
    void run_setup_step();

    std::filesystem::path data_dir_;
    std::unique_ptr<PlatformServices> services_;
    // Read from settings.json by the setup step; the page cannot call in before that.
    AppState state_;
    RouteTable routes_;
    GtkApplication* application_ = nullptr;
    GtkWindow* window_ = nullptr;
    GtkWidget* layout_ = nullptr;
    GtkWidget* menu_bar_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    std::unique_ptr<Bridge> bridge_;
    FolderWatch folder_watch_;
    // A folder given on the command line or by a second start, until the page takes it.
    std::optional<OpenRequest> open_request_;
    bool running_ = false;
    int exit_status_ = 0;
    // Last, so it is gone (its running piece waited for) before the state its follow-ups use.
    OffLoopQueue off_loop_;
};

}  // namespace korvane::gtk
