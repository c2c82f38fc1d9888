// The Content-Type of a served file, by its extension. Shared by the server and the build-time packer.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

std::string mime_for_path(std::string_view path);

}  // namespace tessary
