#pragma once

class QWidget;

namespace tarnwick {

// Connects the core's ToastUtil to the window: message cards and the loading indicator are
// drawn on the root navigator's window (or on `window` when given, as tests do). Also hands the
// start-up notices (CheckUtil) to the shell and the sound player to MediaUtil. Called once when
// the root view is built. A message asked for while no window exists goes to the log.
class ToolkitSetup
{
public:
    static void install(QWidget *window = nullptr);
};

} // namespace tarnwick
