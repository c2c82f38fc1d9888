/*
 * Builds the table of built-in calls and holds the bodies for the version and the opener; the SQL
 * calls are appended from their own list. The bodies read arguments with at(), so they rely on the
 * kinds declared in the table having been checked before they run.
 */
#include "ipc/builtins.h"

#include "ipc/capability.h"
#include "ipc/sql_calls.h"
#include "platform/url_opener.h"

namespace tessary {

namespace {

CommandResult open_url(const Json& args, AppServices& app) {
  const std::string url = args.at("url").get<std::string>();
  // The scope is tested before the opener, so an address outside it is refused with the same text
  // whether or not an opener exists.
  if (!opener_url_in_scope(app.config.capability.opener_scope, url)) return fail("Not allowed to open url " + url);
  if (!app.opener) return fail("no URL opener is available");
  if (auto opened = app.opener->open_url(url); !opened) return fail(opened.error());
  return Json(nullptr);
}

CommandResult reveal_item(const Json& args, AppServices& app) {
  if (!app.opener) return fail("no URL opener is available");
  if (auto shown = app.opener->reveal_item_in_dir(args.at("path").get<std::string>()); !shown) return fail(shown.error());
  return Json(nullptr);
}

}  // namespace

std::vector<CommandSpec> builtin_calls() {
  std::vector<CommandSpec> table = {
      {"plugin:app|version", RunMode::Inline, {},
       [](const Json&, AppServices& app) -> CommandResult { return Json(app.config.version); }},
      {"plugin:opener|open_url", RunMode::Inline, {{"url", ArgKind::Text}}, open_url},
      {"plugin:opener|reveal_item_in_dir", RunMode::Inline, {{"path", ArgKind::Text}}, reveal_item},
  };
  for (auto& spec : sql_calls()) table.push_back(std::move(spec));
  return table;
}

}  // namespace tessary
