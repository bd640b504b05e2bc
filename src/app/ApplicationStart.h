#pragma once

namespace tarnwick {

class MainWindow;
class QtWindowManager;
class SingleInstance;

// The start of the application after its toolkit object exists. The executable and the
// real-window tests share it, so that the tests start the window exactly as a user's start does.
class ApplicationStart
{
public:
    // The application's identity (which names the profile's folders) and the wiring of the
    // services. First, before anything reads the profile.
    static void prepare();

    struct Started
    {
        MainWindow *window = nullptr;
        QtWindowManager *manager = nullptr;
        // False when the database could not be opened: the window then explains that instead
        // of showing the workspace.
        bool databaseOpened = false;
    };
    // Steps 3 to 12 of a start: the window and its manager, the settings and the sign-in
    // token, the window-state keeper, the database, and the root view once the data can be
    // read. The window appears (or stays hidden for a login start with a tray) from the event
    // loop, once it runs. `autostart`: the process was started by the login registration.
    // Requests of later starts handed over to `instance` reach the window from the moment it
    // exists.
    static Started start(bool autostart, SingleInstance *instance = nullptr);

    // The user kept a file found damaged while running aside: once the event loop has ended, the
    // application is to start again (on an empty database).
    static bool startAgainRequested();
};

} // namespace tarnwick
