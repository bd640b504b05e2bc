/*
 * Restores the window's place and size at start-up and stores them as the user changes them.
 * Restoring reads the saved state, picks the display that shows most of the window, clamps the
 * bounds to it, and falls back to a centred default when a step has no result. Listening turns
 * window events into delayed saves, which the close request and the application's quit bring
 * forward. The restoring flag keeps the program's own moves from being stored as the user's.
 */
#include "core/shell/DesktopWindowStatePersistence.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"

#include <QCoreApplication>

#include <cmath>

#include <stdexcept>

namespace tarnwick {

DesktopWindowStatePersistence::DesktopWindowStatePersistence(
    WindowManager *window, QSizeF defaultSize, QSizeF minimumSize, qint64 saveDelayMs, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_defaultSize(defaultSize)
    , m_minimumSize(minimumSize)
    , m_saveDelayMs(saveDelayMs)
{
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &ClockTimer::timeout, this,
        &DesktopWindowStatePersistence::saveNormalBoundsIfApplicable);
    // A quit can come while a delayed save still waits; the bounds must not be lost then.
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &DesktopWindowStatePersistence::flushPendingSave);
    }
}

std::optional<DesktopWindowStatePersistence::SavedWindowState>
DesktopWindowStatePersistence::readSavedState() const
{
    const double x = SpUtil::getData<double>(kX, -1.0);
    const double y = SpUtil::getData<double>(kY, -1.0);
    double w = SpUtil::getData<double>(kW, -1.0);
    double h = SpUtil::getData<double>(kH, -1.0);
    const bool maximized = SpUtil::getBool(kMaximized, false);
    // Left and top may be negative: a display left of or above the primary one. What tells an
    // edge that was stored from none is whether its key is there.
    const auto stored = [](const QString &key) { return SpUtil::contains(key).value_or(false); };
    // A NaN or infinite value would spoil the overlap and clamping arithmetic later, so the bounds
    // count only when all four numbers are finite.
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h);
    if (stored(kX) && stored(kY) && finite && w > 0 && h > 0) {
        // The minimum may have grown since the bounds were stored: a saved width of 300 with a
        // minimum of 400 is read as 400.
        w = std::max(w, m_minimumSize.width());
        h = std::max(h, m_minimumSize.height());
        return SavedWindowState { QRectF(x, y, w, h), maximized, true };
    }
    // The maximized state is still honoured without usable bounds; hasBounds is false, so the
    // empty rectangle is not used for placing.
    if (maximized) {
        return SavedWindowState { QRectF(0, 0, 0, 0), true, false };
    }
    return std::nullopt;
}

double DesktopWindowStatePersistence::intersectionArea(const QRectF &a, const QRectF &b)
{
    const double left = std::max(a.left(), b.left());
    const double top = std::max(a.top(), b.top());
    const double right = std::min(a.right(), b.right());
    const double bottom = std::min(a.bottom(), b.bottom());
    // Rectangles that merely touch at an edge share no area. Without this check, two negative
    // differences would multiply to a positive one.
    if (left >= right || top >= bottom) {
        return 0;
    }
    return (right - left) * (bottom - top);
}

std::optional<QRectF> DesktopWindowStatePersistence::pickBestVisibleRect(
    const QList<DisplayInfo> &displays, const QRectF &bounds)
{
    std::optional<QRectF> best;
    double bestArea = 0;
    for (const DisplayInfo &d : displays) {
        // A display that reports no visible area is taken at the origin with its full size.
        const QRectF visible(d.visiblePosition.value_or(QPointF(0, 0)), d.visibleSize.value_or(d.size));
        const double area = intersectionArea(visible, bounds);
        // Strictly greater, so the first display wins a tie and one without overlap is never
        // picked.
        if (area > bestArea) {
            best = visible;
            bestArea = area;
        }
    }
    return bestArea > 0 ? best : std::nullopt;
}

std::optional<QRectF> DesktopWindowStatePersistence::clampBoundsToVisibleRect(
    const QRectF &bounds, const QRectF &visible) const
{
    // std::clamp needs its lower limit not to exceed the upper one; this check ensures that for
    // the size, and so for the position below.
    if (visible.width() < m_minimumSize.width() || visible.height() < m_minimumSize.height()) {
        return std::nullopt;
    }
    const double width = std::clamp(bounds.width(), m_minimumSize.width(), visible.width());
    const double height = std::clamp(bounds.height(), m_minimumSize.height(), visible.height());
    // Shifts the window back inside instead of cutting it: on a visible area from 0 to 1920, a
    // window 800 wide at left 1500 moves to 1120.
    const double left = std::clamp(bounds.left(), visible.left(), visible.right() - width);
    const double top = std::clamp(bounds.top(), visible.top(), visible.bottom() - height);
    return QRectF(left, top, width, height);
}

QSizeF DesktopWindowStatePersistence::fitInto(const QSizeF &size, const QSizeF &area)
{
    // An empty area gives nothing to fit into, so the size stays as asked.
    if (area.isEmpty()) {
        return size;
    }
    return QSizeF(std::min(size.width(), area.width()), std::min(size.height(), area.height()));
}

void DesktopWindowStatePersistence::applyDefaultGeometry()
{
    if (!m_window) {
        throw std::runtime_error("no window");
    }
    const QSizeF area = m_window->centerArea().size();
    // The minimum is shrunk to the area as well; a minimum larger than a small screen would keep
    // the window from fitting it.
    m_window->setMinimumSize(fitInto(m_minimumSize, area));
    // The default is first raised to the minimum and then limited by the area, so the area has the
    // last word.
    m_window->setSize(fitInto(QSizeF(std::max(m_defaultSize.width(), m_minimumSize.width()),
                                  std::max(m_defaultSize.height(), m_minimumSize.height())),
        area));
    m_window->center();
}

void DesktopWindowStatePersistence::restoreOnStartup()
{
    m_restoring = true;
    // Clears the flag on every way out, early returns and exceptions included; left set, it would
    // block all later saves of the bounds.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clear { m_restoring };

    try {
        const auto saved = readSavedState();
        if (!saved) {
            applyDefaultGeometry();
            return;
        }
        const auto fallback = [&] {
            applyDefaultGeometry();
            if (saved->maximized) {
                m_window->maximize();
            }
        };
        if (!saved->hasBounds) {
            fallback();
            return;
        }
        QList<DisplayInfo> displays;
        // Caught here so that a failed display query ends in the fallback below, which keeps the
        // maximized state, and not in the outer handler, which does not.
        try {
            displays = m_window->displays();
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("获取显示器信息失败: ") + QString::fromUtf8(e.what()));
        }
        if (displays.isEmpty()) {
            fallback();
            return;
        }
        const auto visible = pickBestVisibleRect(displays, saved->bounds);
        if (!visible) {
            fallback();
            return;
        }
        const auto placed = clampBoundsToVisibleRect(saved->bounds, *visible);
        if (!placed) {
            throw std::runtime_error("visible area smaller than the minimum window size");
        }
        // Normal bounds are set before maximizing, so the window has them to return to when it is
        // unmaximized.
        m_window->setBounds(*placed);
        if (saved->maximized) {
            m_window->maximize();
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("桌面窗口状态恢复失败: ") + QString::fromUtf8(e.what()));
        applyDefaultGeometry();
    }
}

void DesktopWindowStatePersistence::startListening()
{
    // A second call must not connect again, or each event would be handled twice.
    if (m_listening || !m_window) {
        return;
    }
    m_listening = true;
    connect(m_window, &WindowManager::moved, this, [this] { scheduleSaveNormalBounds(false); });
    connect(m_window, &WindowManager::resized, this, [this] { scheduleSaveNormalBounds(false); });
    // The window may be gone right after a close request, so the bounds are written and flushed
    // inside the request.
    connect(m_window, &WindowManager::closeRequested, this, [this] {
        if (m_restoring) {
            return;
        }
        // The save below replaces the delayed one.
        m_saveTimer.stop();
        saveNormalBoundsIfApplicable();
        SpUtil::flush();
    });
    connect(m_window, &WindowManager::maximized, this, [this] { saveMaximizedState(true); });
    connect(m_window, &WindowManager::unmaximized, this, [this] {
        saveMaximizedState(false);
        scheduleSaveNormalBounds(true);
    });
}

void DesktopWindowStatePersistence::scheduleSaveNormalBounds(bool immediate)
{
    if (m_restoring) {
        return;
    }
    m_saveTimer.stop();
    if (immediate) {
        // After the current event, so the window reports its restored bounds.
        QMetaObject::invokeMethod(
            this, &DesktopWindowStatePersistence::saveNormalBoundsIfApplicable, Qt::QueuedConnection);
    } else {
        // Each move or resize restarts the timer, so a drag leads to one save, once the window has
        // been still for the delay.
        m_saveTimer.start(m_saveDelayMs);
    }
}

void DesktopWindowStatePersistence::flushPendingSave()
{
    if (m_saveTimer.isActive()) {
        m_saveTimer.stop();
        saveNormalBoundsIfApplicable();
    }
    // Flushed even when no save was waiting, since earlier writes such as the maximized flag may
    // still be queued.
    SpUtil::flush();
}

void DesktopWindowStatePersistence::saveNormalBoundsIfApplicable()
{
    if (m_restoring || !m_window) {
        return;
    }
    try {
        // In these states the bounds are not those of the normal window. Skipping the save keeps
        // the last normal ones for the next start.
        if (m_window->isMaximized() || m_window->isFullScreen() || m_window->isMinimized()) {
            return;
        }
        const QRectF b = m_window->bounds();
        // Each write changes the in-memory store at once and is queued to disk in this order.
        SpUtil::saveData<double>(kX, b.left());
        SpUtil::saveData<double>(kY, b.top());
        SpUtil::saveData<double>(kW, b.width());
        SpUtil::saveData<double>(kH, b.height());
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("桌面窗口状态保存失败: ") + QString::fromUtf8(e.what()));
    }
}

void DesktopWindowStatePersistence::saveMaximizedState(bool maximized)
{
    SpUtil::saveData<bool>(kMaximized, maximized);
}

} // namespace tarnwick
