// The application icon, packed into the program (never served to the page).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "assets/asset_table.h"

namespace tessary {

// The table of icon files the build packs from backend/icons.
const std::vector<EmbeddedAsset>& embedded_icons();

// The 128×128 window icon; nullptr (the window then has none) when it is missing or does not
// decode. The caller owns the reference.
GdkPixbuf* load_window_icon();

}  // namespace tessary
