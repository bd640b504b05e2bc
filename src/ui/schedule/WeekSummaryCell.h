#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace tarnwick {

class Spinner;
class WeekSummaryStream;

// The body of the grid week's summary card: the plain text of the week's summary, scrollable
// when it is long, following the stored summary live (an edit made on the summary page shows
// when the user comes back). While the summary loads a small spinner; on a failed load
// "加载失败"; for a week without text a hint to open the editor. A click passes to the card,
// which opens the editor.
class WeekSummaryCell : public QWidget
{
    Q_OBJECT
public:
    enum class State { loading, failed, preview, empty };

    explicit WeekSummaryCell(QWidget *parent = nullptr);
    ~WeekSummaryCell() override;

    // Follows the summary of the week that starts on `weekStart`.
    void setWeek(const QDate &weekStart);
    const QDate &weekStart() const { return m_weekStart; }
    State state() const { return m_state; }
    // The text shown: the preview, the hint or the failure.
    QString shownText() const;

private:
    void follow();

    QDate m_weekStart;
    std::unique_ptr<WeekSummaryStream> m_stream;
    State m_state = State::loading;
    QStackedLayout *m_stack;
    Spinner *m_spinner;
    QLabel *m_failed;
    QScrollArea *m_scroll;
    QLabel *m_preview;
    QLabel *m_empty;
};

} // namespace tarnwick
