/*
 * Turns the title text into tags, a schedule for the pending entry, and colours. An edit or caret
 * move leads to analyse(), which keeps its result in m_last, reports the tags at once and changes
 * the entry's date and time on a later pass of the event loop. The title to save and the coloured
 * spans are both worked out from the current text and m_last, so the two have to match; setValue()
 * holds analysis back until text and caret are both in place.
 */
#include "ui/entry/MyTextEditingController.h"

#include "core/base/ProviderContainer.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/timeparse/TitleAnalyzer.h"
#include "ui/entry/TitleFieldHighlighter.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

namespace tarnwick {

MyTextEditingController::MyTextEditingController(
    QPlainTextEdit *field, TagCallback onTags, ProviderContainer &container, QObject *parent)
    : QObject(parent)
    , m_field(field)
    , m_onTags(std::move(onTags))
    , m_container(container)
    , m_highlighter(new TitleFieldHighlighter(this, field->document()))
{
    // Edits and caret moves both run the analysis; recolouring the field is neither.
    connect(field, &QPlainTextEdit::textChanged, this, [this] {
        // analyse() ends by recolouring, so without this test a signal from the recolouring could
        // start the next analysis, and so on without end.
        if (!m_highlighter->isRecolouring()) {
            analyse();
        }
    });
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_highlighter->isRecolouring()) {
            analyse();
        }
    });
}

QString MyTextEditingController::text() const
{
    return m_field ? m_field->toPlainText() : QString();
}

int MyTextEditingController::cursorPosition() const
{
    return m_field ? m_field->textCursor().position() : 0;
}

void MyTextEditingController::setValue(const QString &text, int cursor)
{
    if (!m_field) {
        return;
    }
    if (text != this->text()) {
        // One edit (so one undo step), and one analysis after the caret is in place.
        m_analysing = true;
        // Replaced through a cursor because setPlainText would throw away the undo history.
        QTextCursor all(m_field->document());
        all.select(QTextCursor::Document);
        all.insertText(text);
        m_analysing = false;
    }
    QTextCursor c = m_field->textCursor();
    // A cursor outside the text is clamped: in a title of 3 characters, 9 becomes 3 and -1 becomes
    // 0.
    c.setPosition(std::clamp(cursor, 0, static_cast<int>(this->text().size())));
    m_analysing = true;
    m_field->setTextCursor(c);
    m_analysing = false;
    analyse();
}

void MyTextEditingController::refresh()
{
    analyse();
}

QString MyTextEditingController::textWithoutLabels() const
{
    return TitleAnalyzer::textWithoutLabels(text(), m_last);
}

QList<TitleSpan> MyTextEditingController::spans() const
{
    return TitleAnalyzer::buildSpans(text(), m_last);
}

void MyTextEditingController::analyse()
{
    if (!m_field || m_analysing) {
        return;
    }
    const QString current = text();
    auto &entry = m_container.read(inputtingCoreDataProvider);
    auto &closeButton = m_container.read(showInputDateTimeCloseButtonProvider);
    const qint64 mode = m_container.read(inputModeProvider).value();
    const bool task = mode == static_cast<qint64>(CoreDataType::todo);
    // Once the date or time was picked by hand, phrases stay ordinary title text and the entry's
    // schedule is left alone.
    const bool manual = entry.timeSource() == TimeSource::manual;

    TitleAnalysis analysis = TitleAnalyzer::analyze(current, task && !manual);
    // A reminder phrase is only applied together with a clock time; one that is not applied
    // stays plain text in the title instead of silently vanishing from it.
    if (analysis.timeExpressions.isEmpty() || !analysis.timeExpressions.first().hasPreciseTime) {
        analysis.reminderExpressions.clear();
    }
    // Stored before the callback and the recolouring, so that spans() and textWithoutLabels()
    // already work from the new result.
    m_last = analysis;
    if (m_onTags) {
        m_onTags(analysis.tags);
    }

    // The pending entry changes after the frame that shows the new text; the entry outlives the
    // panel, so it is the context of the deferred step.
    InputtingCoreDataNotifier *target = &entry;
    if (task && !manual) {
        if (!analysis.timeExpressions.isEmpty()) {
            closeButton.set(true);
            const TimeExpression phrase = analysis.timeExpressions.first();
            const QList<ReminderExpression> reminders = analysis.reminderExpressions;
            QTimer::singleShot(0, target, [target, phrase, reminders] {
                target->setDateFromNLP(phrase.dateTime);
                if (phrase.hasPreciseTime) {
                    std::optional<QList<qint64>> notices;
                    if (!reminders.isEmpty()) {
                        notices = QList<qint64> { reminders.first().advanceMs };
                    }
                    target->setTimeFromNLP(phrase.dateTime, notices);
                    // Drops a notice left from an earlier wording of the title that had a reminder
                    // in it.
                    if (reminders.isEmpty()) {
                        target->clearNotice();
                    }
                } else {
                    // A date alone: -1 marks the time as unset, so an hour found before the title
                    // was shortened does not stay.
                    target->setNewCoreData(target->value().copyWith({ .timeHour = -1, .timeMinute = -1 }));
                }
            });
        } else {
            closeButton.set(false);
            QTimer::singleShot(0, target, [target] { target->clearNaturalLanguageDateTime(); });
        }
    } else if (task) {
        closeButton.set(false);
    } else {
        closeButton.set(false);
        QTimer::singleShot(0, target, [target] { target->clearDateAndTimeAndNotice(); });
    }
    m_highlighter->recolour();
    // Listeners get the new analysis here, but the pending entry has not yet received its deferred
    // changes.
    Q_EMIT analysed();
}

} // namespace tarnwick
