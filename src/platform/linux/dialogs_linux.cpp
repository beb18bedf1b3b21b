#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>

#include "platform/dialogs.hpp"

namespace pellora::platform {
namespace {

struct Question {
    std::string title;
    std::string text;
    GtkMessageType type = GTK_MESSAGE_INFO;
    GtkButtonsType buttons = GTK_BUTTONS_YES_NO;
    std::mutex mutex;
    std::condition_variable answered_cv;
    bool answered = false;
    bool yes = false;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* question = static_cast<Question*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    std::lock_guard lock(question->mutex);
    question->yes = response == GTK_RESPONSE_YES;
    question->answered = true;
    question->answered_cv.notify_all();
}

GtkWidget* make_dialog(Question& question) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), question.type,
                                               question.buttons, "%s", question.text.c_str());
    const char* icon_name =
        question.type == GTK_MESSAGE_ERROR ? "dialog-error" : "dialog-information";
    gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(dialog), icon_name);
    // GTK 3 no longer draws the type's icon itself; put it before the text.
    GtkWidget* text_area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    if (GtkWidget* row = gtk_widget_get_parent(text_area); row && GTK_IS_BOX(row)) {
        GtkWidget* icon = gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(row), icon, 0);
    }
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    return dialog;
}

// On the GTK loop's thread: show the dialog and return; the answer comes
// through the response signal while the loop keeps running everything else.
gboolean show_on_loop(gpointer data) {
    auto* question = static_cast<Question*>(data);
    GtkWidget* dialog = make_dialog(*question);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), question);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    return G_SOURCE_REMOVE;
}

// Shows `question` and waits for its answer; true only for Yes.
bool run_dialog(Question& question) {
    GMainContext* loop = g_main_context_default();
    if (g_main_context_is_owner(loop)) {
        // Asked on the loop thread itself: a nested loop keeps it serving.
        GtkWidget* dialog = make_dialog(question);
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return response == GTK_RESPONSE_YES;
    }
    // `question` lives on this thread's stack until the response has come.
    g_main_context_invoke(loop, show_on_loop, &question);
    std::unique_lock lock(question.mutex);
    question.answered_cv.wait(lock, [&] { return question.answered; });
    return question.yes;
}

}  // namespace

bool ask_yes_no(const std::string& title, const std::string& text) {
    Question question;
    question.title = title;
    question.text = text;
    return run_dialog(question);
}

void show_error(const std::string& title, const std::string& text) {
    Question question;
    question.title = title;
    question.text = text;
    question.type = GTK_MESSAGE_ERROR;
    question.buttons = GTK_BUTTONS_OK;
    run_dialog(question);
}

}  // namespace pellora::platform
