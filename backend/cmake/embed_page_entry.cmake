# Writes a C++ source whose function FUNCTION (namespace tessary) returns the page entry script
# ENTRY wrapped with the shared ENVELOPE in one function scope. Run with cmake -P.
get_filename_component(envelope_name "${ENVELOPE}" NAME)
get_filename_component(entry_name "${ENTRY}" NAME)
file(READ "${ENVELOPE}" envelope)
file(READ "${ENTRY}" entry)
set(script "(() => {\n'use strict';\n${envelope}\n${entry}})();\n")
string(FIND "${script}" ")TESSARY_JS\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${ENTRY} holds the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from page_entry/${entry_name} and page_entry/${envelope_name} at build time.\n"
  "namespace tessary {\n"
  "const char* ${FUNCTION}() {\n"
  "  return R\"TESSARY_JS(${script})TESSARY_JS\";\n"
  "}\n"
  "}  // namespace tessary\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
