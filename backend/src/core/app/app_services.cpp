/*
 * Forwards to the platform functions; the tessary:: prefix is needed because the bare names would
 * find these members themselves.
 */
#include "app/app_services.h"

#include "platform/paths.h"

namespace tessary {

Result<std::filesystem::path> AppServices::app_data_dir() const {
  return tessary::app_data_dir(config.identifier);
}

std::optional<std::filesystem::path> AppServices::resource_dir() const { return tessary::resource_dir(); }

}  // namespace tessary
