/*
 * Answers page requests from memory: serve turns the request's path into an AssetResponse, and
 * finish hands that to WebKit as a stream with status and headers. The configuration is borrowed
 * for its content security policy, read anew on each request.
 */
#include "shell/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "assets/asset_response.h"

namespace tessary {

namespace {

void free_body(gpointer data) { delete static_cast<std::string*>(data); }

void finish(WebKitURISchemeRequest* request, AssetResponse response) {
  // The string moves to the heap because the bytes only point into it; free_body deletes it when
  // the last reference to the bytes goes.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), free_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(reply, response.status, response.reason.c_str());

  // Setting the headers replaces everything set before, Content-Type included, so it goes in
  // here; without it nosniff makes WebKit refuse the stylesheet.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      soup_message_headers_set_content_type(headers, value.c_str(), nullptr);
    } else {
      // Appending keeps repeated header names as separate entries.
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());

  webkit_uri_scheme_request_finish_with_response(request, reply);
  // These drop only our own references; the reply holds the stream and the stream holds the bytes
  // for as long as WebKit reads.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* config = static_cast<const AppConfig*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  finish(request, serve_asset(path ? path : "", config->content_security_policy));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AppConfig* config) {
  // The cast only fits the untyped callback argument; serve reads it back as const.
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve, const_cast<AppConfig*>(config), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace tessary
