#include "platform/gtk/message_dialog.h"

#include <algorithm>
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

// The most the text takes of the screen's height before it scrolls, and a width in characters
// that keeps the dialog well inside any screen.
constexpr int kMaxTextHeight = 360;
constexpr int kTextWidthChars = 60;

// Long words (a version of two thousand digits, a line without spaces) wrap anywhere.
void wrap_label(GtkWidget* label) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kTextWidthChars);
}

// The text below the title, in a scrolled area of bounded height, so that long release notes
// never make the dialog taller than the screen.
void add_scrolled_text(GtkMessageDialog* dialog, const std::string& text) {
    GtkWidget* label = gtk_label_new(text.c_str());
    wrap_label(label);
    gtk_label_set_width_chars(GTK_LABEL(label), std::min<int>(kTextWidthChars, static_cast<int>(g_utf8_strlen(text.c_str(), -1))));
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_widget_set_can_focus(label, FALSE);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), kMaxTextHeight);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), label);
    gtk_box_pack_start(GTK_BOX(gtk_message_dialog_get_message_area(dialog)), scrolled, TRUE, TRUE, 0);
    gtk_widget_show_all(scrolled);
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
    // The dialog's own labels: the title (or the text when untitled).
    GList* labels = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList* item = labels; item; item = item->next) {
        if (GTK_IS_LABEL(item->data)) wrap_label(GTK_WIDGET(item->data));
    }
    g_list_free(labels);
    if (titled) add_scrolled_text(GTK_MESSAGE_DIALOG(dialog), request.text);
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
    // The default button starts with the focus, as in any alert, so that one step back reaches
    // the next button: the scrolled text, which takes the focus for keyboard scrolling, would
    // otherwise be given it first.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0));

    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_widget_show(dialog);
}

}  // namespace korvane::gtk
