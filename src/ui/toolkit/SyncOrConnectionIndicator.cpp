/*
 * Shows either a spinner or a coloured dot in the same place and explains the dot's colours in a
 * dialog on a click. setState() is the entry for new data: it reduces the connection status and
 * the unsynced flag to one display value, from which the dot's name in the log, its tool tip and
 * its colour follow. The dot holds a callback instead of a colour, so it reads the current display
 * value and theme whenever it paints.
 */
#include "ui/toolkit/SyncOrConnectionIndicator.h"

#include "core/base/LogUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// A filled circle of one colour.
class Dot : public QWidget
{
public:
    // The callback is invoked at each paint with no check for an empty function, so it must have a
    // target, and whatever it captures must last as long as the dot.
    Dot(int size, std::function<QColor()> color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        p.drawEllipse(QRectF(rect()));
    }

private:
    std::function<QColor()> m_color;
};

QString statusName(ServerConnectionStatus status)
{
    switch (status) {
    case ServerConnectionStatus::online:
        return QStringLiteral("online");
    case ServerConnectionStatus::offline:
        return QStringLiteral("offline");
    default:
        return QStringLiteral("unknown");
    }
}

// The last lines logged by any indicator and any dot: a line is written only when it changes.
QString &lastIndicatorLine()
{
    static QString line;
    return line;
}
QString &lastDotLine()
{
    static QString line;
    return line;
}
} // namespace

ConnectionDisplay SyncOrConnectionIndicator::displayStatus(
    ServerConnectionStatus status, bool hasUnsyncedChanges)
{
    switch (status) {
    case ServerConnectionStatus::online:
        // Waiting changes matter only while online. Offline with changes waiting still yields
        // offline, so the amber dot does not hide a lost connection.
        return hasUnsyncedChanges ? ConnectionDisplay::needsSync : ConnectionDisplay::online;
    case ServerConnectionStatus::offline:
        return ConnectionDisplay::offline;
    default:
        return ConnectionDisplay::unknown;
    }
}

QString SyncOrConnectionIndicator::nameOf(ConnectionDisplay display)
{
    // There is no default label, so a compiler can warn when an enumerator is added and not
    // handled here. The shared return after the switch covers unknown and stray values.
    switch (display) {
    case ConnectionDisplay::online:
        return QStringLiteral("online");
    case ConnectionDisplay::needsSync:
        return QStringLiteral("needsSync");
    case ConnectionDisplay::offline:
        return QStringLiteral("offline");
    case ConnectionDisplay::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString SyncOrConnectionIndicator::toolTipOf(ConnectionDisplay display)
{
    switch (display) {
    case ConnectionDisplay::online:
        return QStringLiteral("服务器连接正常");
    case ConnectionDisplay::needsSync:
        return QStringLiteral("已连接服务器，但有数据等待同步");
    case ConnectionDisplay::offline:
        return QStringLiteral("无法连接服务器");
    case ConnectionDisplay::unknown:
        break;
    }
    return QStringLiteral("正在检测服务器连接");
}

QColor SyncOrConnectionIndicator::colorOf(ConnectionDisplay display)
{
    // The theme is looked up on each call, so a dot that calls this while painting takes a new
    // theme's colour at its next repaint.
    const ThemeData &t = TT::data();
    switch (display) {
    case ConnectionDisplay::online:
        return TT::color(t.extraColors.done);
    case ConnectionDisplay::needsSync:
        return TT::color(t.toastColors.warning);
    case ConnectionDisplay::offline:
        return TT::color(t.scheme.error);
    case ConnectionDisplay::unknown:
        break;
    }
    return TT::color(t.paint.iconUnselected);
}

SyncOrConnectionIndicator::SyncOrConnectionIndicator(int spinnerSize, int dotSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sync_or_connection_indicator"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(spinnerSize, spinnerSize);
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(
        Spinner::Kind::fadingCircle, spinnerSize, [] { return TT::color(TT::scheme().onSurface); }, 1200,
        this);
    m_spinner->setObjectName(QStringLiteral("sync_busy_indicator"));
    // Capturing this is sound because the dot is a child of the indicator. Reading m_display
    // inside the lambda lets setState() change the colour without replacing the dot.
    m_dot = new Dot(
        dotSize, [this] { return colorOf(m_display); }, this);
    m_dot->setObjectName(QStringLiteral("server_connection_dot"));
    // Both children sit in the same grid cell, so hiding one and showing the other swaps them
    // without moving anything.
    stack->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    stack->addWidget(m_dot, 0, 0, Qt::AlignCenter);
    // Must come after both children exist, since setState() uses their pointers unchecked. It also
    // hides the spinner and sets the first tool tip.
    setState(false, ServerConnectionStatus::unknown, false);
}

void SyncOrConnectionIndicator::setState(
    bool showSyncing, ServerConnectionStatus status, bool hasUnsyncedChanges)
{
    m_syncing = showSyncing;
    // Updated during a sync as well, so display() keeps reporting the connection while the spinner
    // covers the dot.
    m_display = displayStatus(status, hasUnsyncedChanges);
    const QString line
        = QStringLiteral("showSyncing=%1, connectionStatus=%2, hasUnsyncedChanges=%3, displayStatus=%4")
              .arg(showSyncing ? "true" : "false", statusName(status), hasUnsyncedChanges ? "true" : "false",
                  nameOf(m_display));
    // The remembered line is shared by all indicators, so repeated calls with the same values log
    // once, but two indicators with different states updated in turn log each time.
    if (line != lastIndicatorLine()) {
        lastIndicatorLine() = line;
        LogUtil::d(QStringLiteral("sync indicator build: ") + line);
    }
    m_spinner->setVisible(showSyncing);
    m_dot->setVisible(!showSyncing);
    // The dot's line is compared only while the dot is shown; status changes during a sync leave
    // the remembered name alone.
    if (!showSyncing && nameOf(m_display) != lastDotLine()) {
        lastDotLine() = nameOf(m_display);
        LogUtil::d(QStringLiteral("server connection dot build: status=") + lastDotLine());
    }
    setToolTip(showSyncing ? QStringLiteral("正在同步") : toolTipOf(m_display));
    // setVisible() does nothing for a dot that is already visible, so a changed colour needs its
    // own repaint request.
    m_dot->update();
}

void SyncOrConnectionIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the mark: pressing on it and dragging away before letting go
    // opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        showLegend(this);
    }
    // Views behind the mark see the tap too.
    event->ignore();
}

// The legend's dots take their colours from colorOf(), the same source as the live dot. The row
// texts name those colours in words, so a change to that mapping has to be matched here.
void SyncOrConnectionIndicator::showLegend(QWidget *context)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);
    const std::pair<ConnectionDisplay, QString> rows[] = {
        { ConnectionDisplay::online, QStringLiteral("绿色：已连接服务器，且没有待同步数据") },
        { ConnectionDisplay::needsSync, QStringLiteral("黄色：已连接服务器，但本地仍有数据未同步到服务器") },
        { ConnectionDisplay::offline, QStringLiteral("红色：当前无法连接服务器") },
        { ConnectionDisplay::unknown,
            QStringLiteral("灰色：未登录，或正在检测服务器连接状态，或尚未拿到结果") },
    };
    for (const auto &[display, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // A plain copy for the lambda: C++17 does not let a lambda capture a structured binding,
        // and the dot paints after the loop variables have gone.
        const ConnectionDisplay d = display;
        auto *dot = new Dot(
            10, [d] { return colorOf(d); }, body);
        auto *dotHolder = new QVBoxLayout;
        // The top margin and the stretch below the dot hold it near the first line of text when
        // the label wraps, instead of centring it on the whole block.
        dotHolder->setContentsMargins(0, 4, 0, 0);
        dotHolder->addWidget(dot);
        dotHolder->addStretch(1);
        row->addLayout(dotHolder);
        QLabel *label = TT::label(
            text, &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurface); }, body);
        label->setObjectName(QStringLiteral("legendRow"));
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    DialogOptions o;
    o.title = QStringLiteral("同步指示器说明");
    o.okText = QStringLiteral("知道了");
    o.onOk = [] {};
    o.dialogWidth = DialogWidth::small;
    DialogUtil::showCustomDialog(context, body, std::move(o));
}

} // namespace tarnwick
