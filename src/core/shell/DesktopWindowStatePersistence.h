#pragma once

#include "core/base/ClockTimer.h"
#include "core/shell/WindowManager.h"

#include <QPointer>

#include <optional>

namespace tarnwick {

// Remembers where the window was, how large and whether maximised, and puts it back at the
// next start: on the display that shows most of the saved bounds (also one left of or above the
// primary display, at negative coordinates), inside its work area and at least at the minimum
// size; a centred default window when nothing usable is stored. The default window and its
// minimum size shrink to a work area smaller than them, so the caption buttons stay on screen.
class DesktopWindowStatePersistence : public QObject
{
    Q_OBJECT
public:
    static inline const QString kX = QStringLiteral("desktop_window_x");
    static inline const QString kY = QStringLiteral("desktop_window_y");
    static inline const QString kW = QStringLiteral("desktop_window_w");
    static inline const QString kH = QStringLiteral("desktop_window_h");
    static inline const QString kMaximized = QStringLiteral("desktop_window_maximized");

    struct SavedWindowState
    {
        QRectF bounds;
        bool maximized = false;
        bool hasBounds = false;
    };

    DesktopWindowStatePersistence(WindowManager *window, QSizeF defaultSize, QSizeF minimumSize,
        qint64 saveDelayMs, QObject *parent = nullptr);

    // Restores the window. A failure falls back to the centred default window; when even that
    // fails the error is passed on.
    void restoreOnStartup();
    // The first window: the minimum and the default size, each fitted into the work area the
    // window is centred in, then centred.
    void applyDefaultGeometry();
    // Starts following the window's moves, resizes, close and maximise events (once).
    void startListening();
    bool isListening() const { return m_listening; }
    // Writes a save still waiting for its delay now and waits for the disk (at quit).
    void flushPendingSave();

    std::optional<SavedWindowState> readSavedState() const;
    static double intersectionArea(const QRectF &a, const QRectF &b);
    static std::optional<QRectF> pickBestVisibleRect(
        const QList<DisplayInfo> &displays, const QRectF &bounds);
    // Nothing when the work area is smaller than the minimum size.
    std::optional<QRectF> clampBoundsToVisibleRect(const QRectF &bounds, const QRectF &visible) const;
    // `size` with each side cut to the area's (an empty area cuts nothing).
    static QSizeF fitInto(const QSizeF &size, const QSizeF &area);

private:
    void scheduleSaveNormalBounds(bool immediate);
    void saveNormalBoundsIfApplicable();
    void saveMaximizedState(bool maximized);

    QPointer<WindowManager> m_window;
    QSizeF m_defaultSize;
    QSizeF m_minimumSize;
    qint64 m_saveDelayMs;
    ClockTimer m_saveTimer;
    bool m_restoring = false;
    bool m_listening = false;
};

} // namespace tarnwick
