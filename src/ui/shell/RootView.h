#pragma once

class QWidget;

namespace tarnwick {

class MainWindow;
class WindowManager;

// Everything between the entry point and the first page: the theme, fonts and text scale,
// the locale of the toolkit's own texts, the route table in the window, and the launch-intent
// handler (registered once, which replays the intents that came before).
class RootView
{
public:
    static void build(MainWindow *window, WindowManager *manager);
};

} // namespace tarnwick
