// Checks and start-up steps named by a fixed text rather than by their source statement. UI thread.
#pragma once
#include "core/base/prog.h"
#include "core/base/trace.h"

// Fatal check whose report shows `text` (a string literal) in place of the expression.
#define TRACE_AS(expr, text) ((expr) ? (void)0 : ::g_t::trace_fail(__PRETTY_FUNCTION__, text))

// Runs `statement` as a start-up step listed under `text` (a string literal or a text that outlives the
// splash).
#define PROG_AS(text, ...)                      \
  do {                                          \
    ::g_t::prog_step_t prog_step_(text);        \
    __VA_ARGS__;                                \
    prog_step_.complete();                      \
  } while (0)

// A fatal check run as a start-up step: listed as "TRACE(" text ")", reported with `text`.
#define PROG_TRACE(expr, text) PROG_AS("TRACE(" text ")", TRACE_AS(expr, text))
