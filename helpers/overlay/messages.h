// The window messages between the overlay process and its two owners (the main program and the channel
// divider), and the names by which they find each other. Any thread.
#pragma once
#include <windows.h>

namespace g_t::overlay {

// To the control window (wParam: the window concerned).
constexpr UINT attach_message = WM_APP;           // track the window
constexpr UINT detach_message = WM_APP + 1;       // stop tracking it
constexpr UINT start_move_message = WM_APP + 2;   // lParam: cursor; result 1 when the overlay took the drag
constexpr UINT size_message = WM_APP + 3;         // the window changed size

// To the copy window of a tracked window, from the overlay itself: a move is ending.
constexpr UINT end_move_message = WM_APP;

// Posted to the moved window.
constexpr UINT move_ended_message = WM_APP + 1234;   // the drag ended, taken over or not
constexpr UINT move_taken_message = WM_APP + 1235;   // the copy took the drag over; the window is parked

// Sent every second to each owner: non-zero while it still wants the overlay.
constexpr UINT still_wanted_message = WM_APP + 12345;

// Where a moved window waits while its copy follows the cursor.
constexpr int parked_position = -12345;
// Where a copy waits while no move is under way.
constexpr int copy_rest_position = -10000;

// Fixed names: the overlay serves every application name at once.
constexpr wchar_t control_class[] = L"velkin_player_moving_hatch_t";
constexpr wchar_t control_title[] = L"velkin_player_moving_hatch";
constexpr wchar_t mutex_name[] = L"velkin_player_moving_hatch";
constexpr wchar_t copy_class[] = L"moving_window_t";
constexpr wchar_t ch_div_class[] = L"velkin_player_ch_div_main_window_t";
constexpr wchar_t ch_div_title[] = L"velkin player ch div";

}  // namespace g_t::overlay
