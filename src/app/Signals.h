// Turns SIGINT and SIGTERM into a quit request that the frame loop polls, so the game quits (and
// saves) the way closing the window does.
#pragma once

class Signals {
 public:
  /// Installs the handlers. They only record the signal; they stay installed, so a second signal
  /// while the game saves repeats the request and cuts nothing short.
  static void InstallQuitHandlers();
  /// Puts back the default handling and forgets any request (the run is over).
  static void RestoreDefaults();

  /// True once SIGINT or SIGTERM arrived.
  static bool QuitRequested();
  /// The first quit signal received, 0 when none.
  static int QuitSignal();
  /// Logs "Quit on SIGTERM: saving" (or SIGINT) when a signal asked to quit; true then.
  static bool ReportQuit();
};
