// The editor's window: the planet under an orbiting view, the pointer over tiles, the tool and
// selection panels, and Play and Check in child runs of this program.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/EditorSession.h"

namespace editor {

struct EditorWindowOptions {
  /// Stop after this many frames (tests); none: until the window closes.
  std::optional<long long> maxFrames;
  /// Close after this many seconds of wall time (screenshots); none: until the window closes.
  std::optional<double> seconds;
  /// Called before every frame's events are read, with the frame number (tests push events).
  std::function<void(long long frame)> beforeFrame;
  /// The last frame is written here as PNG when not empty.
  std::string screenshotPath;
  /// Draw on an offscreen surface instead of a window (tests without a display).
  bool offscreen = false;
  /// Where this program lives, for Play and Check (default: this very program).
  std::string program;
};

/// Opens the window and runs the editor until it closes; returns the exit status (1 after one
/// line on stderr when no window can open).
int RunEditorWindow(EditorSession& session, const EditorWindowOptions& options);

/// `hexplanet edit [LEVEL] [--resave OUT] [--detail N] [--seconds N] [--screenshot FILE]`; the exit status.
int RunEditCommand(const std::vector<std::string>& args);

/// What --resave writes for the level at `path`: its canonical text, after the loader accepted
/// it. Throws LevelError with the loader's line.
std::string ResaveText(const std::string& path);

}  // namespace editor
