/*
 * Builds one figure as a centred column of labels and reads its texts back from those labels, so
 * no second copy of them is kept. A hint label is made only for a non-empty hint.
 */
#include "ui/focus/StatisticsCardSubWidget.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

StatisticsCardSubWidget::StatisticsCardSubWidget(
    const QString &label, const QString &value, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Zero layout spacing makes the 6 and 4 pixels added by hand the whole gap between labels.
    column->setSpacing(0);
    QLabel *name = ToolkitTheme::label(
        label, &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, this);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(6);
    m_value = ToolkitTheme::label(
        value, &ThemeData::headlineSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, this, 700);
    m_value->setObjectName(QStringLiteral("statisticsFigure"));
    m_value->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_value);
    if (!hint.isEmpty()) {
        column->addSpacing(4);
        m_hint = ToolkitTheme::label(
            hint, &ThemeData::labelMedium,
            [] { return ToolkitTheme::color(ToolkitTheme::data().paint.hint); }, this);
        m_hint->setObjectName(QStringLiteral("statisticsHint"));
        m_hint->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_hint);
    }
}

QString StatisticsCardSubWidget::value() const
{
    return m_value->text();
}

QString StatisticsCardSubWidget::hint() const
{
    // m_hint is null when no hint was passed, and the answer is then the same empty string that
    // the constructor got.
    return m_hint ? m_hint->text() : QString();
}

} // namespace tarnwick
