// The page's entry points (window.__TESSARY__.invoke), built into the program from the .js files
// beside this header: desktop_entry.js for the shell's web view, harness_entry.js for the test
// harness's HTTP page, each wrapped with envelope.js, which they share.
#pragma once

namespace tessary {

const char* desktop_entry_script();
const char* harness_entry_script();

}  // namespace tessary
