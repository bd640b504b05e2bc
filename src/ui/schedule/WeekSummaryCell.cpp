/*
 * Shows one week's stored summary as plain text by switching between four stacked pages. setWeek()
 * opens a stream for a week, and follow() reads its state, once at that point and again on each
 * change it signals, then sets m_state and the visible page together. shownText() answers from
 * m_state, so the two must keep moving together. Until setWeek() is called there is no stream and
 * the spinner page stays in front.
 */
#include "ui/schedule/WeekSummaryCell.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/schedule/WeekSummaryStream.h"
#include "core/toolkit/RichTextUtil.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>

namespace tarnwick {

WeekSummaryCell::WeekSummaryCell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("week_summary_cell"));
    const auto hintColor = [] { return ToolkitTheme::color(ToolkitTheme::data().paint.hint); };
    auto *spinnerBox = new QWidget(this);
    m_spinner = new Spinner(
        Spinner::Kind::fadingCircle, 20, [] { return ToolkitTheme::color(ToolkitTheme::scheme().primary); },
        1200, spinnerBox);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_failed = ToolkitTheme::label(
        QStringLiteral("加载失败"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.errorText); }, this);
    m_failed->setAlignment(Qt::AlignCenter);
    m_empty
        = ToolkitTheme::label(QStringLiteral("点击按钮编辑周总结"), &ThemeData::bodySmall, hintColor, this);
    m_empty->setAlignment(Qt::AlignCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("week_summary_preview"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_preview = ToolkitTheme::label(QString(), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); });
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_preview);
    // On the card's own surface: setWidget gives the label a filled background.
    m_preview->setAutoFillBackground(false);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Must stay the first page: follow() shows it by index 0, as the box is not kept in a member.
    m_stack->addWidget(spinnerBox);
    m_stack->addWidget(m_failed);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_empty);
    // Clicks go through to the card (which opens the editor); the wheel still scrolls the preview.
    for (QWidget *w : std::initializer_list<QWidget *> { m_failed, m_empty, m_preview, spinnerBox }) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

WeekSummaryCell::~WeekSummaryCell() = default;

void WeekSummaryCell::setWeek(const QDate &weekStart)
{
    // The same week keeps its running stream. The check of m_stream lets the first call through
    // even when `weekStart` equals the null date m_weekStart starts with.
    if (weekStart == m_weekStart && m_stream) {
        return;
    }
    m_weekStart = weekStart;
    // Replacing the stream destroys the former week's one and its connection with it, so a late
    // answer for that week cannot reach the card.
    m_stream = std::make_unique<WeekSummaryStream>(
        QDateTime(weekStart, QTime(0, 0)), globalProviderContainer().read(userInfoProvider));
    connect(m_stream.get(), &StreamStateBase::changed, this, &WeekSummaryCell::follow);
    follow();
}

void WeekSummaryCell::follow()
{
    // The value is tested before the error, so a stream that holds both keeps showing its text.
    // The outer level tells whether anything has loaded, the inner one whether the week has a
    // stored summary; a missing summary and one without text both end at the hint.
    if (const auto &value = m_stream->value()) {
        const QString text
            = *value ? RichTextUtil::getPlainTextFromQuillContent((*value)->content) : QString();
        m_preview->setText(text);
        m_state = text.isEmpty() ? State::empty : State::preview;
        m_stack->setCurrentWidget(text.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    } else if (!m_stream->error().isEmpty()) {
        m_state = State::failed;
        m_stack->setCurrentWidget(m_failed);
    } else {
        m_state = State::loading;
        m_stack->setCurrentIndex(0);
    }
}

QString WeekSummaryCell::shownText() const
{
    switch (m_state) {
    case State::failed:
        return m_failed->text();
    case State::preview:
        return m_preview->text();
    case State::empty:
        return m_empty->text();
    case State::loading:
        break;
    }
    return QString();
}

} // namespace tarnwick
