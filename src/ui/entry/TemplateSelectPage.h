#pragma once

#include "core/categories/TemplateApplyResult.h"
#include "core/model/CoreDataTemplate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace tarnwick {

class MyToggleSwitch;

// The template picker of the entry panel: the live templates of one kind as cards, two to a row,
// with a switch between the three kinds. A tap on a card makes a new item from the template in
// the pending entry's category and closes the page with a TemplateApplyResult; the card's menu
// renames or deletes the template. Opened for a result (PageUtil::openPageForResult); closed by
// its header, it hands back nothing.
class TemplateSelectPage : public QWidget
{
    Q_OBJECT
public:
    // `type`: the kind shown first (1 task, 2 memo, 3 note).
    explicit TemplateSelectPage(qint64 type, QWidget *parent = nullptr);

    qint64 selectedType() const { return m_type; }
    // The templates shown (the last answer of the query).
    const QList<CoreDataTemplate> &templates() const { return m_templates; }
    // True while a tapped template is being made into an item.
    bool isApplying() const { return m_applying; }
    void selectType(qint64 type);

    // What a tap on a card and the entries of its menu do.
    QCoro::Task<void> _applyTemplate(CoreDataTemplate record);
    void _editTemplateTitle(const CoreDataTemplate &record);
    void _deleteTemplate(const CoreDataTemplate &record);
    // The menu of a card at a point of the screen.
    void _showTemplateMenu(const CoreDataTemplate &record, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class _TemplateMenuAction { editTitle, delete_ };
    void refresh();
    QCoro::Task<void> load();
    void showList();
    void layoutCards();
    void _handleTemplateMenuAction(_TemplateMenuAction action, const CoreDataTemplate &record);
    QCoro::Task<void> rename(CoreDataTemplate record, QString title);
    QCoro::Task<void> remove(CoreDataTemplate record);

    qint64 m_type;
    qint64 m_refreshCounter = 0;
    // Only the newest query's answer is shown.
    qint64 m_querySerial = 0;
    bool m_answered = false;
    bool m_applying = false;
    QList<CoreDataTemplate> m_templates;
    MyToggleSwitch *m_kinds;
    QToolButton *m_back;
    QStackedWidget *m_body;
    QLabel *m_empty;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<QWidget *> m_cards;
};

} // namespace tarnwick
