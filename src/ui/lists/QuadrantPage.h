#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QToolButton;

namespace tarnwick {

class ProxyDropableReorderableListView;
class TaskItemDelegate;
class TaskRowsModel;
class TaskRowInput;

// The full page of one quadrant: its tasks as full rows under the filter header, with an add
// button and the list settings.
class QuadrantPage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("quadrantpage");

    // A quadrant number outside 1 to 4 shows quadrant 1 (and adds to it).
    QuadrantPage(int quadrantIndex, QString title, QString content, QWidget *parent = nullptr);

    int quadrant() const { return m_quadrant; }
    TaskRowsModel *model() const { return m_model; }
    // 0 loading, 1 error, 2 empty, 3 list.
    int page() const;
    void handleAddTask();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshState();
    void rebuildHeaders();

    int m_quadrant;
    QString m_title;
    QString m_content;
    TaskRowsModel *m_model;
    TaskItemDelegate *m_delegate;
    TaskRowInput *m_input;
    QStackedLayout *m_stack;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_errorPage;
    QWidget *m_emptyPage;
    QPointer<QWidget> m_emptyHeader;
    QToolButton *m_back;
};

} // namespace tarnwick
