#include "platform/gtk/message_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane::gtk {
namespace {

struct PendingMessage {
    MessageAnswered answered;
    std::vector<std::string> labels;  // indexed by response id
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PendingMessage> pending(static_cast<PendingMessage*>(data));
    nlohmann::json label = nullptr;
    if (response >= 0 && static_cast<size_t>(response) < pending->labels.size())
        label = pending->labels[static_cast<size_t>(response)];
    pending->answered(label);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void show_message(GtkWindow* parent, const MessageRequest& request, MessageAnswered answered) {
    // The title leads in bold and the text follows, as in a titled alert; the title is also
    // the dialog window's own title.
    bool titled = !request.title.empty();
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        request.warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
        titled ? request.title.c_str() : request.text.c_str());
    if (titled)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());

    auto pending = std::make_unique<PendingMessage>();
    pending->answered = std::move(answered);
    pending->labels = message_buttons(request);
    // GTK's order: the affirmative button last (rightmost), and it is the default.
    for (size_t i = pending->labels.size(); i-- > 0;) {
        GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), pending->labels[i].c_str(),
                                                  static_cast<gint>(i));
        gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);

    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_widget_show(dialog);
}

}  // namespace korvane::gtk
