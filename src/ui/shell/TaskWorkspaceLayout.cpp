/*
 * Places a side pane, a list and a detail widget next to each other, with two draggable strips
 * between them. A resize, a call of setForm and a change of the shared column settings all end in
 * relayout, which computes the columns and sets the geometry by hand. A drag moves no widget
 * itself: it hands a new width or ratio to the shared notifier, whose changed signal is connected
 * to relayout. Values the window forced are written back by a queued call, so relayout does not
 * change the settings it is just reading.
 */
#include "ui/shell/TaskWorkspaceLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {
// A 16-pixel strip with a line in its middle that reports horizontal drags.
class DragDivider : public QWidget
{
public:
    DragDivider(std::function<void(double)> onDrag, QWidget *parent) : QWidget(parent), m_onDrag(std::move(onDrag))
    {
        setCursor(Qt::SplitHCursor);
        setFixedWidth(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor line = palette().color(QPalette::Mid);
        // Centres a line one unit wide: in the 16-pixel strip it runs from 7.5 to 8.5.
        p.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), line);
    }
    void mousePressEvent(QMouseEvent *e) override { m_last = e->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) {
            return;
        }
        // Global coordinates are needed because the strip itself moves as the layout follows the
        // drag; a position relative to the strip would shift with it.
        const double x = e->globalPosition().x();
        const double dx = x - m_last;
        // Reports steps, not the distance from the press: pointer positions 100, 104, 109 give 4
        // and then 5.
        m_last = x;
        if (dx != 0) {
            m_onDrag(dx);
        }
    }

private:
    std::function<void(double)> m_onDrag;
    double m_last = 0;
};
} // namespace

TaskWorkspaceLayout::TaskWorkspaceLayout(QWidget *sidePane, QWidget *listPage, QWidget *detailPage, QWidget *parent)
    : QWidget(parent), m_side(sidePane), m_list(listPage), m_detail(detailPage),
      m_sideDivider(new DragDivider([this](double dx) { dragSide(dx); }, this)),
      m_detailDivider(new DragDivider([this](double dx) { dragDetail(dx); }, this))
{
    // The layout becomes the parent and so the owner of the three panes. Reparenting also hides a
    // widget, which is why relayout shows each one explicitly.
    for (QWidget *w : {m_side, m_list, m_detail}) {
        w->setParent(this);
    }
    auto &layout = globalProviderContainer().read(taskColumnsLayoutProvider);
    connect(&layout, &NotifierBase::changed, this, &TaskWorkspaceLayout::relayout);
}

void TaskWorkspaceLayout::setForm(std::optional<TaskWorkspaceSize> size, bool sideWanted, bool itemOpen,
                                  bool detailFullScreen)
{
    // The four values are stored before the one relayout, so no pass sees a mix of old and new
    // ones.
    m_size = size;
    m_sideWanted = sideWanted;
    m_itemOpen = itemOpen;
    m_detailFullScreen = detailFullScreen;
    relayout();
}

void TaskWorkspaceLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TaskWorkspaceLayout::relayout()
{
    const int h = height();
    if (!m_size) {
        // The columns are reset here too, so that columns() does not go on reporting the last wide
        // layout.
        m_columns = TaskColumns{};
        m_columns.listWidth = width();
        m_side->hide();
        m_sideDivider->hide();
        m_detailDivider->hide();
        m_detail->hide();
        m_list->setGeometry(0, 0, width(), h);
        m_list->show();
        return;
    }
    auto &notifier = globalProviderContainer().read(taskColumnsLayoutProvider);
    m_columns = TaskColumns::compute(*m_size, m_sideWanted, m_itemOpen, m_detailFullScreen, width(), notifier.value());
    const TaskColumns &c = m_columns;
    if (c.onlyDetail) {
        m_side->hide();
        m_sideDivider->hide();
        m_list->hide();
        m_detailDivider->hide();
        m_detail->setGeometry(0, 0, width(), h);
        m_detail->show();
        return;
    }
    // x is the left edge of the next piece. With a side of 200 and a list of 400, the strips start
    // at 200 and 616, the list at 216 and the detail at 632.
    int x = 0;
    m_side->setVisible(c.showSide);
    m_sideDivider->setVisible(c.showSide);
    if (c.showSide) {
        m_side->setGeometry(x, 0, qRound(c.sideWidth), h);
        x += qRound(c.sideWidth);
        m_sideDivider->setGeometry(x, 0, 16, h);
        x += 16;
    }
    m_list->setGeometry(x, 0, qRound(c.listWidth), h);
    m_list->show();
    x += qRound(c.listWidth);
    m_detailDivider->setVisible(c.showDetail);
    m_detail->setVisible(c.showDetail);
    if (c.showDetail) {
        m_detailDivider->setGeometry(x, 0, 16, h);
        x += 16;
        // The detail takes what is left, so the rounding of the other widths leaves no gap at the
        // right; a window too narrow gives 0 instead of a negative width.
        m_detail->setGeometry(x, 0, qMax(0, width() - x), h);
    }
    // What the window allowed is written back after this pass.
    if ((c.correctedSliderWidth || c.correctedRatio) && !m_correctionQueued) {
        // One write-back is pending at a time. The values are copied because m_columns may be
        // computed anew before the call runs.
        m_correctionQueued = true;
        const auto slider = c.correctedSliderWidth;
        const auto ratio = c.correctedRatio;
        QMetaObject::invokeMethod(
            this,
            [this, slider, ratio] {
                // Cleared before the updates, so that a relayout they set off can queue a
                // correction of its own.
                m_correctionQueued = false;
                auto &n = globalProviderContainer().read(taskColumnsLayoutProvider);
                if (slider) {
                    n.updateSliderWidth(*slider);
                }
                if (ratio) {
                    n.updateListDetailRatio(*ratio);
                }
            },
            Qt::QueuedConnection);
    }
}

void TaskWorkspaceLayout::dragSide(double dx)
{
    auto &n = globalProviderContainer().read(taskColumnsLayoutProvider);
    // The step is applied to the stored slider width, while the window's present width goes along
    // as the third value.
    n.updateSliderWidth(m_columns.draggedSliderWidth(n.value().sliderWidth, dx, width()));
}

void TaskWorkspaceLayout::dragDetail(double dx)
{
    // An empty result leaves the stored ratio as it is.
    if (const auto r = m_columns.draggedRatio(dx)) {
        globalProviderContainer().read(taskColumnsLayoutProvider).updateListDetailRatio(*r);
    }
}

} // namespace tarnwick
