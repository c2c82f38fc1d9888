#include "shell/prompt_dialog.h"

namespace tessary {

namespace {

struct OpenPrompt {
  WebKitScriptDialog* dialog;
  GtkEntry* entry;  // owned by the dialog widget
};

void on_response(GtkDialog* widget, gint response, gpointer data) {
  auto* open = static_cast<OpenPrompt*>(data);
  if (response == GTK_RESPONSE_OK) {
    webkit_script_dialog_prompt_set_text(open->dialog, gtk_entry_get_text(open->entry));
  }
  gtk_entry_set_text(open->entry, "");
  gtk_widget_destroy(GTK_WIDGET(widget));
}

// Runs when the dialog goes away, answered or not (also when the window closes under it): the
// page's prompt returns, with null unless OK set a text.
void finish_prompt(gpointer data, GClosure*) {
  auto* open = static_cast<OpenPrompt*>(data);
  webkit_script_dialog_close(open->dialog);
  webkit_script_dialog_unref(open->dialog);
  delete open;
}

GtkWidget* build_dialog(GtkWindow* parent, const char* message, GtkEntry** entry_out) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Tessary", parent,
                                                  static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_box_set_spacing(GTK_BOX(box), 12);

  // Plain text: the message is the page's, never markup or a format string.
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(label), message ? message : "");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);

  // Starts empty whatever default the page offers: the answer is a passphrase.
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);

  gtk_widget_show_all(box);
  gtk_widget_grab_focus(entry);
  *entry_out = GTK_ENTRY(entry);
  return dialog;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
  // WebDriver's alert commands reach only WebKit's own dialog.
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;

  auto* shell = static_cast<ShellContext*>(data);
  GtkEntry* entry = nullptr;
  GtkWidget* widget = build_dialog(shell->window, webkit_script_dialog_get_message(dialog), &entry);
  auto* open = new OpenPrompt{webkit_script_dialog_ref(dialog), entry};
  g_signal_connect_data(widget, "response", G_CALLBACK(on_response), open, finish_prompt, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(widget));
  return TRUE;
}

}  // namespace

void install_prompt_dialog(WebKitWebView* view, ShellContext* shell) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), shell);
}

}  // namespace tessary
