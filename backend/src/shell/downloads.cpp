#include "shell/downloads.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include "core/json.h"

namespace tessary {

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxNumberedNames = 10000;

std::string download_folder() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return dir && *dir ? dir : g_get_home_dir();
}

// "<folder>/<name>", or "<folder>/<stem> (n)<extension>" for the first n that is free.
std::string unique_path(const std::string& folder, const std::string& name) {
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (int n = 0; n < kMaxNumberedNames; ++n) {
    std::string candidate = n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext;
    gchar* path = g_build_filename(folder.c_str(), candidate.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    if (!g_file_test(result.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(result.c_str(), G_FILE_TEST_IS_SYMLINK)) {
      return result;
    }
  }
  return {};
}

constexpr const char* kNameKey = "tessary-download-name";

// Tells the page that a file could not be saved, so it can say so: the page listens for the
// "tessary-download-failed" event, whose detail is {name, reason}. Both are sent as JSON text.
void report_failure(WebKitDownload* download, const std::string& name, const std::string& reason) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  Json detail = {{"name", name}, {"reason", reason}};
  std::string script = "window.dispatchEvent(new CustomEvent('tessary-download-failed', { detail: " + dump_json(detail) + " }));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

bool writable_folder(const std::string& folder) {
  return g_mkdir_with_parents(folder.c_str(), 0700) == 0 && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) &&
         g_access(folder.c_str(), W_OK) == 0;
}

// Writing failed after the destination was set (a full disk, a folder made read-only meanwhile).
// A cancelled download was either reported when it was cancelled or cancelled on purpose.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey));
  report_failure(download, name ? name : "download", error && error->message ? error->message : "the file could not be written");
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string folder = download_folder();
  std::string name = clean_download_name(suggested);
  if (!writable_folder(folder)) {
    report_failure(download, name, "the download folder " + folder + " cannot be written");
    webkit_download_cancel(download);
    return TRUE;
  }
  std::string path = unique_path(folder, name);
  gchar* uri = path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    report_failure(download, name, "no free file name is left in " + folder);
    webkit_download_cancel(download);
    return TRUE;
  }
  gchar* base = g_path_get_basename(path.c_str());
  g_object_set_data_full(G_OBJECT(download), kNameKey, base, g_free);
  // WebKit fails the download instead of replacing a file that appears in the meantime.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

}  // namespace

std::string clean_download_name(const char* suggested) {
  std::string name = suggested ? suggested : "";
  auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  auto first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(name.c_str(), static_cast<gssize>(name.size()));
    name = valid;
    g_free(valid);
  }
  if (name.size() > kMaxNameBytes) {
    // Cut on a character boundary so the name stays valid UTF-8.
    const char* end = g_utf8_find_prev_char(name.c_str(), name.c_str() + kMaxNameBytes + 1);
    name.resize(end ? static_cast<std::size_t>(end - name.c_str()) : kMaxNameBytes);
  }
  return name.empty() ? "download" : name;
}

void install_download_handler(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace tessary
