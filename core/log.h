// The server's log: SVR_LOG's messages carry the level, the calling
// function, the source module and the line; a text printed as it stands,
// without them and never filtered, is log_print's or log_text's
// (platform/log_write.h, included here so that every user of the log has
// both).
#pragma once

#include <cstddef>

#include "platform/log_write.h"
#include "runtime/runtime.h"

#define SVR_LOG(module, level, ...) __debug_log((level), __func__, (module), __LINE__, __VA_ARGS__)

// An allocation of `bytes` for `what` ("a frame's payload") failed: the
// "FAILED" line at level 2 that SVR_LOG gives, with the caller's function
// and line, then one that says what the memory was for and how much. Past
// the first few in a second they are counted instead, and the count is
// logged when the flood ends (core/log_alloc.cpp).
#define SVR_LOG_NOMEM(module, what, bytes) log_alloc_failed((module), __func__, __LINE__, (what), (bytes))
void log_alloc_failed(const char *module, const char *function, int line, const char *what, size_t bytes);

// An allocation where SVR_LOG_NOMEM would log a failure has succeeded: a
// flood of failures has ended, and its count is logged.
void log_alloc_done();
