// Windows made by the backend: what the window entry asks for, as Windows reads it back.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/window_attributes.hpp"
#include "config/program_config.hpp"
#include "platform/rules/resize_borders.hpp"
#include "platform/win32/win32_icon.hpp"
#include "platform/win32/win32_resize_borders.hpp"
#include "platform/win32/win32_window.hpp"
#include "win32_fixture.hpp"

namespace orvik::platform::win32::testing {
namespace {

// Copies the window's class name into a 256-character buffer, so longer names come back cut to 255
// characters. A zero length from a failed call gives an empty string.
std::wstring class_of(HWND window) {
  std::array<wchar_t, 256> name{};
  const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return {name.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// Reads the title the same way as class_of, with the same 255-character limit and an empty result
// on failure.
std::wstring title_of(HWND window) {
  std::array<wchar_t, 256> text{};
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return {text.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// The client rectangle always starts at 0,0, so its right and bottom are the client width and
// height in physical pixels.
SIZE client_size(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// Turns a logical length into the physical pixels expected at a scale, rounding to nearest with
// halves away from zero: 400 at 1.5 gives 600, and 301 at 1.5 gives 451.5, which becomes 452.
LONG physical(double logical, double scale) {
  return std::lround(logical * scale);
}

// Takes the spec by value and returns a copy with visible cleared, so the caller's spec is left as
// it was.
WindowSpec hidden(WindowSpec spec) {
  spec.visible = false;
  return spec;
}

using WindowTest = Win32Test;

TEST_F(WindowTest, WindowFromTheProgramsEntryHasItsClassTitleSizesAndIcon) {
  // front() needs the program's config to hold at least one window entry. The dereferences of
  // min_width and min_height below also need that entry to set both.
  const config::ConfigRecord config = config::program_config();
  const config::WindowEntry& entry = config.windows.front();
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden(app::window_spec(entry, platform().default_window_icon())), delegate);
  HWND handle = native(window);
  const double scale = window.scale_factor();

  EXPECT_EQ(class_of(handle), std::wstring(window_class));
  // The title comes back as UTF-16 and is narrowed before it is compared with the entry's narrow
  // title.
  EXPECT_EQ(compat::narrow(title_of(handle)), entry.title);
  const SIZE client = client_size(handle);
  EXPECT_EQ(client.cx, physical(entry.width, scale));
  EXPECT_EQ(client.cy, physical(entry.height, scale));

  // Asked to shrink far below it, the window stops at its minimum client size.
  SetWindowPos(handle, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The 100 × 100 request sets the outer frame, so the client area would be smaller still; the
  // window must clamp to exactly its minimum client size.
  const SIZE smallest = client_size(handle);
  EXPECT_EQ(smallest.cx, physical(*entry.min_width, scale));
  EXPECT_EQ(smallest.cy, physical(*entry.min_height, scale));

  // The large icon is the executable's icon group 32512 at 32 × 32.
  auto shown = rgba_from_icon(reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_BIG, 0)));
  auto resource = rgba_from_icon(resource_icon(application_icon_resource, 32, 32));
  ASSERT_TRUE(shown) << shown.error();
  ASSERT_TRUE(resource) << resource.error();
  EXPECT_EQ(shown->width, 32u);
  EXPECT_EQ(shown->height, 32u);
  EXPECT_TRUE(*shown == *resource);
}

TEST_F(WindowTest, WindowWithoutAnIconOfItsOwnShowsTheResourceIcon) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden({.title = "plain"}), delegate);
  // This window was given no icon, so the class icon is read instead. The resource is loaded at
  // the system's icon metrics so both images have the same size.
  auto shown = rgba_from_icon(reinterpret_cast<HICON>(GetClassLongPtrW(native(window), GCLP_HICON)));
  auto resource = rgba_from_icon(resource_icon(application_icon_resource, GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON)));
  ASSERT_TRUE(shown) << shown.error();
  ASSERT_TRUE(resource) << resource.error();
  EXPECT_TRUE(*shown == *resource);
}

TEST_F(WindowTest, StateAndChangesAreLogicalPixelsAndEventsPhysicalOnes) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden({.title = "sizes", .size = {400, 300}}), delegate);
  const double scale = window.scale_factor();
  // Size, position and title are applied in logical pixels. The state read back must hold the same
  // numbers, while the events carry them times the scale: at 1.5, Resized reports 750 × 525.
  window.apply(window_change::Size{{500, 350}});
  window.apply(window_change::Position{{40, 30}});
  window.apply(window_change::Title{"Jina jipya ✓"});

  const WindowState state = window.state();
  EXPECT_EQ(state.title, "Jina jipya ✓");
  EXPECT_DOUBLE_EQ(state.inner.size.width, 500);
  EXPECT_DOUBLE_EQ(state.inner.size.height, 350);
  EXPECT_DOUBLE_EQ(state.outer.position.x, 40);
  EXPECT_DOUBLE_EQ(state.outer.position.y, 30);
  // The outer size includes the frame, so it can only be as wide as the inner size or wider.
  EXPECT_GE(state.outer.size.width, state.inner.size.width);

  // all<T>() gives the recorded events of one kind in order, so back() is the last one, the one
  // after all three changes.
  const auto resized = delegate.all<window_event::Resized>();
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.back().inner_size, (web::Size{500 * scale, 350 * scale}));
  const auto moved = delegate.all<window_event::Moved>();
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().outer_position, (web::Position{40 * scale, 30 * scale}));
}

// Wine's own export, absent from Windows.
bool under_wine() {
  // GetProcAddress gives null when ntdll has no export of that name.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Run only as the child process of the test below, on a desktop at 150 % under Wine (on Windows
// at the display's own scale).
TEST_F(WindowTest, DISABLED_AtAnotherScaleTheInnerSizeIsInTheUnitOfTheSizeEvents) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden({.title = "scaled", .size = {400, 300}}), delegate);
  const double scale = window.scale_factor();
  // Only under Wine is the scale known in advance. Elsewhere the test accepts whatever scale the
  // display has.
  if (under_wine()) ASSERT_DOUBLE_EQ(scale, 1.5) << "the desktop's dots per inch did not reach this process";
  const SIZE client = client_size(native(window));
  EXPECT_EQ(client.cx, physical(400, scale));
  // inner_size() answers in physical pixels, the same as the client rectangle, while state()
  // answers in logical ones.
  EXPECT_EQ(window.inner_size(), (web::Size{static_cast<double>(client.cx), static_cast<double>(client.cy)}));
  window.apply(window_change::Size{{500, 350}});
  const auto resized = delegate.all<window_event::Resized>();
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.back().inner_size,
            (web::Size{static_cast<double>(physical(500, scale)), static_cast<double>(physical(350, scale))}));
  EXPECT_EQ(window.inner_size(), resized.back().inner_size);
  EXPECT_EQ(window.state().inner.size, (web::Size{500, 350}));
}

// The size a window answers is compared with those its events report: at a scale other than 1
// both must be physical pixels. Wine reads the desktop's dots per inch from the user's settings
// when a process starts, so the check runs in a child process started after the setting is
// written (Windows takes a new setting only at the next sign-in).
TEST(WindowAtAnotherScale, TheInnerSizeIsInTheUnitOfTheSizeEvents) {
  // Opens the per-user desktop settings key, creating it if it is missing, with rights to read and
  // to write the dots-per-inch value.
  HKEY desktop = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &desktop, nullptr),
            ERROR_SUCCESS);
  DWORD before = 0;
  DWORD size = sizeof before;
  // Keeps the old value and whether there was one, so the key can be put back as it was: the old
  // value is rewritten, or the value is deleted if it did not exist.
  const bool had_value =
      RegQueryValueExW(desktop, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before), &size) == ERROR_SUCCESS;
  // 144 dots per inch is the 150 % setting the child test expects as a scale of 1.5.
  const DWORD dpi = 144;
  ASSERT_EQ(RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi),
            ERROR_SUCCESS);

  std::wstring program(MAX_PATH, L'\0');
  // The buffer is cut to the length GetModuleFileNameW returns, so the path holds no trailing
  // nulls.
  program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  // The path is quoted so spaces in it do not split the command line. The filter and the flag run
  // just the one disabled test in the child.
  std::wstring command = L"\"" + program +
                         L"\" --gtest_also_run_disabled_tests "
                         L"--gtest_filter=WindowTest.DISABLED_AtAnotherScaleTheInnerSizeIsInTheUnitOfTheSizeEvents";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The child inherits this process's standard handles (inherit is TRUE below), so its test output
  // appears in the same console as the parent's.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  // The error is read at once, before any later call can overwrite it.
  const DWORD start_error = GetLastError();
  // Starting at 1 makes a child that never started count as a failure.
  DWORD status = 1;
  if (started) {
    // After 60 s the child is killed with exit code 1, so a hung child also fails the test.
    if (WaitForSingleObject(child.hProcess, 60'000) != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  // The setting is restored before the assertions below, because a failed ASSERT returns from the
  // test and would skip the restore.
  if (had_value) {
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), sizeof before);
  } else {
    RegDeleteValueW(desktop, L"LogPixels");
  }
  RegCloseKey(desktop);
  ASSERT_TRUE(started) << compat::error_text(start_error);
  EXPECT_EQ(status, 0u) << "the child's checks failed (its output is above)";
}

TEST_F(WindowTest, FocusMovesBetweenWindowsAsFocusAndBlurEvents) {
  RecordingWindowDelegate first_delegate;
  RecordingWindowDelegate second_delegate;
  // These two windows are not hidden.
  Window& first = make_window({.title = "first"}, first_delegate);
  Window& second = make_window({.title = "second"}, second_delegate);
  first.apply(window_change::Focus{});
  // pump() delivers the messages the focus change posted. The recorded events are then cleared, so
  // only the events from the second focus change are counted.
  pump();
  first_delegate.events.clear();
  second_delegate.events.clear();

  second.apply(window_change::Focus{});
  pump();
  EXPECT_TRUE(second.state().focused);
  EXPECT_FALSE(first.state().focused);
  // Exactly one blur and one focus event: a second event of either kind would fail these checks.
  EXPECT_EQ(first_delegate.all<window_event::Blurred>().size(), 1u);
  EXPECT_EQ(second_delegate.all<window_event::Focused>().size(), 1u);
}

TEST_F(WindowTest, NewDpiReportsTheScaleFactorWithThePhysicalClientSize) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden({.title = "scaled", .size = {400, 300}}), delegate);
  HWND handle = native(window);
  RECT frame{};
  GetWindowRect(handle, &frame);
  // What Windows sends on a monitor at 150 %: the new dots per inch and the frame it suggests.
  RECT suggested{frame.left, frame.top, frame.left + (frame.right - frame.left) * 3 / 2,
                 frame.top + (frame.bottom - frame.top) * 3 / 2};
  // SendMessageW handles the message before it returns, so the events are already recorded when
  // the checks below run. The word carries the new x and y dots per inch.
  SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  const auto scaled = delegate.all<window_event::ScaleFactorChanged>();
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_DOUBLE_EQ(scaled[0].scale_factor, 1.5);
  const SIZE client = client_size(handle);
  // The event reports the client size after the window has taken the suggested frame, in physical
  // pixels.
  EXPECT_EQ(scaled[0].inner_size, (web::Size{static_cast<double>(client.cx), static_cast<double>(client.cy)}));
  EXPECT_GT(client.cx, 400);
}

TEST_F(WindowTest, MaximizedWindowIsShownMaximizedAndAHiddenOneWhenShown) {
  RecordingWindowDelegate delegate;
  Window& shown = make_window({.title = "maximized", .maximized = true}, delegate);
  EXPECT_TRUE(shown.state().maximized);
  EXPECT_TRUE(shown.state().visible);

  Window& hidden_window = make_window(hidden({.title = "later"}), delegate);
  // Maximizing a hidden window must not show it. It is shown only by the visible flag, and it must
  // then be maximized.
  hidden_window.apply(window_change::Flag{WindowFlag::maximized, true});
  EXPECT_FALSE(hidden_window.state().visible);
  hidden_window.apply(window_change::Flag{WindowFlag::visible, true});
  EXPECT_TRUE(hidden_window.state().maximized);
}

TEST_F(WindowTest, FlagsReadBackAsSet) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(hidden({.title = "flags", .resizable = false, .always_on_top = true}), delegate);
  HWND handle = native(window);
  EXPECT_FALSE(window.state().resizable);
  // A window that is not resizable has no sizing frame in its style, and always_on_top shows up as
  // the topmost extended style.
  EXPECT_EQ(GetWindowLongPtrW(handle, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  window.apply(window_change::Flag{WindowFlag::maximizable, false});
  window.apply(window_change::Flag{WindowFlag::enabled, false});
  window.apply(window_change::Flag{WindowFlag::visible, true});
  const WindowState state = window.state();
  EXPECT_FALSE(state.maximizable);
  EXPECT_EQ(GetWindowLongPtrW(handle, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
  EXPECT_FALSE(state.enabled);
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.always_on_top);
}

TEST_F(WindowTest, CloseVetoKeepsTheWindowAndCloseDestroysIt) {
  RecordingWindowDelegate delegate;
  // With keep_open the delegate refuses the close, so the first WM_CLOSE must leave the handle
  // alive and the platform still mapping the id to this window.
  delegate.answer = CloseAnswer::keep_open;
  Window& window = make_window(hidden({.title = "closing"}), delegate);
  const web::WindowId id = window.id();
  HWND handle = native(window);

  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(delegate.close_requests, 1);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(platform().window(id), &window);
  EXPECT_TRUE(delegate.all<window_event::Destroyed>().empty());

  delegate.answer = CloseAnswer::close;
  // Once the answer is close, the same message destroys the handle and removes the id from the
  // platform. Destroyed must be the last event recorded.
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(platform().window(id), nullptr);
  ASSERT_FALSE(delegate.events.empty());
  EXPECT_TRUE(std::holds_alternative<window_event::Destroyed>(delegate.events.back()));
}

// The border window of an undecorated window, found as Windows finds it.
HWND borders_of(HWND window) {
  // Searches only the window's own children for the border window's class and name, and gives null
  // if there is none.
  return FindWindowExW(window, nullptr, resize_borders_class, resize_borders_name);
}

// Takes a point in client coordinates and converts it to screen coordinates, because WM_NCHITTEST
// carries its point in screen coordinates. The hit-test is sent to the border child, not to the
// window.
LRESULT hit_at(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  HWND borders = borders_of(window);
  return SendMessageW(borders, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

TEST_F(WindowTest, UndecoratedWindowAnswersTheEdgeCodesAtItsBorders) {
  RecordingWindowDelegate delegate;
  Window& window = make_window(
      hidden({.title = "borders", .size = {300, 200}, .decorations = false, .shadow = false}), delegate);
  HWND handle = native(window);
  ASSERT_NE(borders_of(handle), nullptr);
  // The border child must be a visible child window that clips its siblings.
  EXPECT_EQ(GetWindowLongPtrW(borders_of(handle), GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS),
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  const SIZE size = client_size(handle);
  // Without a frame the whole window is client area, of the size asked for.
  EXPECT_EQ(size.cx, physical(300, window.scale_factor()));
  EXPECT_EQ(size.cy, physical(200, window.scale_factor()));
  // The last pixel column and row are the right and bottom edges.
  const int right = size.cx - 1;
  const int bottom = size.cy - 1;
  const int middle_x = size.cx / 2;
  const int middle_y = size.cy / 2;
  struct Case {
    int x, y;
    LRESULT code;
  };
  // Each case pairs a point with the code expected there: the four edge midpoints, then the
  // corners and the bottom, and last the centre, which must answer -1.
  for (const Case& point : {Case{0, middle_y, 10}, Case{right, middle_y, 11}, Case{middle_x, 0, 12},
                            Case{0, 0, 13}, Case{right, 0, 14}, Case{middle_x, bottom, 15}, Case{0, bottom, 16},
                            Case{right, bottom, 17}, Case{middle_x, middle_y, -1}}) {
    EXPECT_EQ(hit_at(handle, point.x, point.y), point.code) << point.x << "," << point.y;
  }

  // The borders follow the window's size: the new right edge is the edge.
  window.apply(window_change::Size{{420, 260}});
  const SIZE grown = client_size(handle);
  EXPECT_EQ(hit_at(handle, grown.cx - 1, grown.cy / 2), 11);
  // The old right edge now lies inside the grown window, so it must answer -1 and no longer 11.
  EXPECT_EQ(hit_at(handle, size.cx - 1, grown.cy / 2), -1);

  // The shape lets the middle through to the content below.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(borders_of(handle), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, 0, grown.cy / 2));
  EXPECT_FALSE(PtInRegion(region, grown.cx / 2, grown.cy / 2));
  DeleteObject(region);

  // Without the sizing frame nothing is an edge.
  window.apply(window_change::Flag{WindowFlag::resizable, false});
  // Clearing resizable removes the border child entirely.
  EXPECT_EQ(borders_of(handle), nullptr);
}

TEST_F(WindowTest, ShadowKeepsOnlyTheTopEdgeAndDecoratedWindowsHaveNoBorders) {
  RecordingWindowDelegate delegate;
  Window& shadowed =
      make_window(hidden({.title = "shadow", .size = {300, 200}, .decorations = false, .shadow = true}), delegate);
  HWND handle = native(shadowed);
  const SIZE size = client_size(handle);
  // With a shadow, only the top keeps an edge code. Even the top-left corner answers 12, the top
  // edge's code, and the left edge and bottom answer -1.
  EXPECT_EQ(hit_at(handle, size.cx / 2, 0), 12);
  EXPECT_EQ(hit_at(handle, 0, 0), 12);
  EXPECT_EQ(hit_at(handle, 0, size.cy / 2), -1);
  EXPECT_EQ(hit_at(handle, size.cx / 2, size.cy - 1), -1);

  shadowed.apply(window_change::Flag{WindowFlag::shadow, false});
  // Without the shadow the left edge answers again, as in the undecorated test above.
  EXPECT_EQ(hit_at(handle, 0, size.cy / 2), 10);

  shadowed.apply(window_change::Flag{WindowFlag::decorations, true});
  // Turning decorations on removes the border child, and a window made decorated never gets one.
  EXPECT_EQ(borders_of(handle), nullptr);
  RecordingWindowDelegate other;
  Window& decorated = make_window(hidden({.title = "framed"}), other);
  EXPECT_EQ(borders_of(native(decorated)), nullptr);
}

}  // namespace
}  // namespace orvik::platform::win32::testing
