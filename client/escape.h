// C-style escapes for payloads typed on a command line, and the escaped form
// in which received bytes are shown. Used by uictl; handy for any tool that
// takes screen texts as arguments.
#pragma once

#include <string>
#include <string_view>

// Decodes `in` into *out. The escapes are \n (newline), \t (tab), \\, \",
// \0 (a zero byte; a following digit is an ordinary character) and \xHH
// (the byte with the two hexadecimal digits HH, in either case); every other
// character stands for itself. Returns 0, or -1 for an unknown escape, a
// \x without two hexadecimal digits, or a backslash at the end; then *error
// (when not null) says which and where, and *out holds what was decoded
// before it.
int uiclient_unescape(std::string_view in, std::string *out, std::string *error);

// The bytes as one printable line: printable ASCII as itself (space
// included), backslash as \\, newline as \n, tab as \t, every other byte as
// \xHH in lower case, so that uiclient_unescape gives the bytes back.
std::string uiclient_escape(std::string_view bytes);
