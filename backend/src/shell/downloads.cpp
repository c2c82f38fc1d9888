#include "shell/downloads.h"

#include <glib/gstdio.h>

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

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::string path = unique_path(folder, clean_download_name(suggested));
  gchar* uri = path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // WebKit fails the download instead of replacing a file that appears in the meantime.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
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
