#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tarnwick {

// Shows one of its pages; a page is built the first time it is shown and then kept. Every
// change of page (and the first show) fades the stack in from transparent.
class FadeIndexedStack : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    FadeIndexedStack(std::vector<Builder> builders, int durationMs, QWidget *parent = nullptr);

    void setIndex(int index);
    int index() const { return m_index; }
    // The page at `index` if it was built.
    QWidget *page(int index) const;

private:
    std::vector<Builder> m_builders;
    std::vector<QWidget *> m_pages;
    QStackedLayout *m_stack;
    QGraphicsOpacityEffect *m_effect;
    QPropertyAnimation *m_fade;
    int m_index = -1;
};

} // namespace tarnwick
