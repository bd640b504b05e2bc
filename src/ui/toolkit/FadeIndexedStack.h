#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;
class QVariantAnimation;
class QTimer;

namespace tarnwick {

// Shows one of its pages; a page is built the first time it is shown and then kept. Every
// change of page (and the first show) fades the page in from the background behind the stack; a
// change made while the stack is hidden fades in when it is shown.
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
    // Whether a fade is under way (the cover still lies over the page).
    bool isFading() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startFade();
    void endFade();

    std::vector<Builder> m_builders;
    std::vector<QWidget *> m_pages;
    QStackedLayout *m_stack;
    class Cover;
    Cover *m_cover;
    QVariantAnimation *m_fade;
    QTimer *m_fadeEnd;
    int m_index = -1;
    bool m_fadePending = false;
};

} // namespace tarnwick
