#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace tarnwick {

// A column of alternative views of which one is shown at a time (loading, error, empty, the
// content). Unlike a stacked widget it is only as tall as the view shown, and follows that
// view's height for its width (a grid of square cells, a wrapped text).
class ShownOneColumn : public QWidget
{
public:
    explicit ShownOneColumn(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }
    void addView(QWidget *view)
    {
        m_layout->addWidget(view);
        view->setVisible(m_layout->count() == 1);
        if (!m_current) {
            m_current = view;
        }
    }
    void showView(QWidget *view)
    {
        if (view == m_current) {
            return;
        }
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget *w = m_layout->itemAt(i)->widget();
            if (w && w != view) {
                w->hide();
            }
        }
        view->show();
        m_current = view;
    }
    QWidget *current() const { return m_current; }

private:
    QVBoxLayout *m_layout;
    QWidget *m_current = nullptr;
};

} // namespace tarnwick
