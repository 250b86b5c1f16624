/*
 * Shows the chooser without waiting for it. The reply leaves its smart pointer to travel as the
 * signal's data, and the response handler takes it back, answers it and frees it, so one response
 * per chooser is assumed.
 */
#include "platform/gtk/folder_picker.h"


namespace korvane::gtk {
namespace {

// Path bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string path_text(const char* path) {
    char* valid = g_utf8_make_valid(path, -1);
    std::string text(valid);
    g_free(valid);
    return text;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    CallReplyPtr reply(static_cast<CallReply*>(data));
    // Cancelling or closing gives null, as does an accepted choice that has no local path.
    char* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                                                 : nullptr;
    if (path) {
        reply->value(path_text(path));
        g_free(path);
    } else {
        reply->null();
    }
    // Drops the reference pick_folder got on creation; GTK does not own native dialogs, so nothing
    // else would free it.
    g_object_unref(dialog);
}

}  // namespace

void pick_folder(GtkWindow* parent, const std::string& title, CallReplyPtr reply) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
    // Without a current folder the chooser opens on "Recent", which lists no folders.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), g_get_home_dir());
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), reply.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace korvane::gtk
