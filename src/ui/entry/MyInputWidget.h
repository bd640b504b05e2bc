#pragma once

#include "core/base/Notifier.h"
#include "core/model/Tag.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tarnwick {

class EntryPanelTextField;
class FadeIndexedStack;
class InputModeBtnGroup;
class InputUtilIconBtnGroupWidget;
class MyTextEditingController;
class TagsWrapWidget;

// The quick-entry panel: a new task, memo or note is typed here, given its settings through the
// toolbar and saved with one press. It edits the pending entry, which outlives the panel, so
// whatever was typed before a close comes back at the next opening.
class MyInputWidget : public QWidget
{
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("myinputwidget");

    explicit MyInputWidget(QWidget *parent = nullptr);
    ~MyInputWidget() override;

    // Opens the panel for a new top-level entry (no parent), as the lists' add action does.
    static void openForNewEntry(QWidget *context);

    // The hints offered in task mode, one chosen at random per showing.
    static const QStringList &taskHints();

    MyTextEditingController *titleController() const { return m_controller; }
    EntryPanelTextField *titleField() const { return m_title; }
    EntryPanelTextField *contentField() const { return m_content; }
    InputUtilIconBtnGroupWidget *toolbar() const { return m_toolbar; }
    InputModeBtnGroup *modeSwitch() const { return m_modeSwitch; }
    TagsWrapWidget *tagStrip() const { return m_tagStrip; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *openButton() const { return m_open; }
    QString taskHint() const { return m_taskHint; }
    const QStringList &tagNames() const { return m_tagNames; }
    bool isSaving() const { return m_saving; }

    // Saves the pending entry as a new item (the send button: checked, with a success card; the
    // add-and-open button: unchecked, then its detail opens). A press while a save runs is
    // ignored.
    void saveData(bool checkRequired, bool showSuccessToast, bool openDetail);
    // Closes the panel without saving.
    void closePanel();
    void openTemplatePage();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend QCoro::Task<void> runSave(QPointer<MyInputWidget>, bool, bool, bool);
    void follow();
    void setSaving(bool saving);
    void changeTitle(const QString &text);

    MyTextEditingController *m_controller = nullptr;
    EntryPanelTextField *m_title = nullptr;
    EntryPanelTextField *m_content = nullptr;
    QLabel *m_barTitle = nullptr;
    QWidget *m_free = nullptr;
    QWidget *m_panel = nullptr;
    InputModeBtnGroup *m_modeSwitch = nullptr;
    InputUtilIconBtnGroupWidget *m_toolbar = nullptr;
    FadeIndexedStack *m_under = nullptr;
    TagsWrapWidget *m_tagStrip = nullptr;
    Notifier<QList<Tag>> m_suggestions;
    QToolButton *m_send = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_templates = nullptr;
    QStringList m_tagNames;
    QString m_taskHint;
    bool m_saving = false;
    bool m_shownOnce = false;
};

} // namespace tarnwick
