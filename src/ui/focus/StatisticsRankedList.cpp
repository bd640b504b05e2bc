/*
 * Rebuilds a column of rows from the ranked items marked for the list. Each row puts title, share
 * and duration on one line above a painted share bar, and m_rows keeps the same items in row
 * order. The labels take font and colour from a theme callback, so existing rows follow a theme
 * change without being rebuilt.
 */
#include "ui/focus/StatisticsRankedList.h"

#include "core/calendar/MyTimeUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/ToolTipUtil.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace tarnwick {

namespace {

// The share bar of one ranked row.
class StatisticsShareBar : public QWidget
{
public:
    StatisticsShareBar(Argb color, double fill, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_fill(fill)
    {
        setFixedHeight(6);
        setObjectName(QStringLiteral("statisticsShareBar"));
        // Also kept as a dynamic property, which makes the fraction readable through QObject
        // although the class is local to this file.
        setProperty("fill", fill);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = QColor::fromRgba(m_color);
        track.setAlpha(51);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setBrush(QColor::fromRgba(m_color));
        // The fill is a fraction of the current width: 0.25 in a bar 200 wide paints 50 pixels
        // over the track.
        p.drawRoundedRect(QRectF(0, 0, width() * m_fill, height()), 4, 4);
    }

private:
    Argb m_color;
    double m_fill;
};

// A one-line plain-text label in a fixed size whose colour follows the theme.
QLabel *rankedRowLabel(const QString &text, double size, std::function<QColor()> color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // The lambda copies size and color because it is run again for later themes, long after this
    // call has returned.
    ToolkitTheme::follow(l, [l, size, color] {
        l->setFont(ToolkitTheme::font(TextStyle { size, 400 }));
        ToolkitTheme::setTextColor(l, color());
    });
    return l;
}

} // namespace

StatisticsRankedList::StatisticsRankedList(QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

void StatisticsRankedList::setItems(const QList<StatisticsChartModel::RankedItem> &items, double windowWidth)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // takeAt only detaches the layout item. Deleting the row widget takes its labels and bar
        // with it, and the item itself has to be deleted separately.
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    for (const auto &item : items) {
        if (!item.inList) {
            continue;
        }
        m_rows.append(item);
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("statisticsRankedRow"));
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        QLabel *title = rankedRowLabel(
            QString(), 13, [] { return ToolkitTheme::color(ToolkitTheme::data().paint.text); }, row);
        // A third of the window, but at least 40: a window 900 wide allows 300 pixels, one 90 wide
        // still allows 40.
        const int titleWidth = std::max(40, int(windowWidth / 3));
        // The title is cut by the label's own font, so the label is made with an empty text first.
        // The tool tip carries the whole title.
        title->setText(QFontMetrics(title->font()).elidedText(item.title, Qt::ElideRight, titleWidth));
        ToolTipUtil::setPlainToolTip(title, item.title);
        line->addWidget(title);
        QLabel *share = rankedRowLabel(
            StatisticsChartModel::shareText(item.share), 10,
            [] { return ToolkitTheme::color(ToolkitTheme::data().paint.hint); }, row);
        share->setObjectName(QStringLiteral("statisticsShare"));
        line->addWidget(share, 0, Qt::AlignBaseline);
        line->addStretch(1);
        // Copied out of the loop variable, since the colour callback outlives the list that item
        // refers to.
        const Argb color = item.color;
        QLabel *length = rankedRowLabel(
            MyTimeUtil::seconds2Str(item.focusLength), 12,
            [color] {
                return QColor::fromRgba(
                    StatisticsChartModel::textColorOn(color, ToolkitTheme::scheme().surfaceContainerLow));
            },
            row);
        line->addWidget(length);
        rowColumn->addLayout(line);
        rowColumn->addWidget(new StatisticsShareBar(item.color, item.fill, row));
        m_column->addWidget(row);
    }
}

} // namespace tarnwick
