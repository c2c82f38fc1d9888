// Files the page downloads (blob: and data: links) land in the user's download folder.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace tessary {

// Saves every download of the context into the user's download folder (the home folder when none
// is configured) under a cleaned base name of the suggested one, never overwriting a file: a
// taken name gets " (1)", " (2)", … before its extension. A download that cannot be saved (a folder
// that cannot be written, a write that fails) is reported to the page as the window event
// "tessary-download-failed" with the detail {name, reason}.
void install_download_handler(WebKitWebContext* context);

// The suggested name reduced to a plain file name: the part after the last "/" or "\", control
// characters replaced by "_", leading dots and surrounding spaces dropped, at most 200 bytes.
// "download" when nothing is left.
std::string clean_download_name(const char* suggested);

}  // namespace tessary
