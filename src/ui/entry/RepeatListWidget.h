#pragma once

#include "core/entry/RepeatRuleEditor.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarnwick {

// The repeat rule editor: the six modes, then the end, holiday, make-up day and period settings.
// Every change reaches the change callback at once with the whole rule; there is no confirm.
class RepeatListWidget : public QWidget
{
    Q_OBJECT
public:
    RepeatListWidget(const TodoRepeatDto &rule, std::function<void(const TodoRepeatDto &)> onChanged,
        QWidget *parent = nullptr);

    TodoRepeatDto rule() const { return m_editor.rule(); }

private:
    void rebuild();
    // Builds the rule from the editor and hands it on (`packTodoRepeatDtoAndReturn`).
    void packTodoRepeatDtoAndReturn();
    QWidget *modeRow(qint64 mode, const QString &title, QWidget *trailing, QWidget *below);
    QWidget *settingRow(RepeatRuleEditor::Row row, const QString &title, QWidget *trailing, QWidget *below);
    QWidget *jumpWeekends();

    RepeatRuleEditor m_editor;
    std::function<void(const TodoRepeatDto &)> m_onChanged;
    QVBoxLayout *m_rows;
};

} // namespace tarnwick
