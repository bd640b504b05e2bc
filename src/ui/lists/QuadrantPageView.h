#pragma once

#include <QList>
#include <QScrollArea>

namespace tarnwick {

// Pages side by side that the user swipes through one at a time: every page is as wide as the
// view, on every resize; a drag or flick comes to rest on a page; a sideways wheel turn steps a
// page; and the page shown stays shown when the view changes size.
class QuadrantPageView : public QScrollArea
{
    Q_OBJECT
public:
    explicit QuadrantPageView(QWidget *parent = nullptr);

    // Appends a page; the view takes it.
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.value(index); }

    // The page shown (the one nearest to the view while a swipe is under way).
    int currentPage() const { return m_current; }
    // Shows page `index` (clamped to the pages) at once.
    void setCurrentPage(int index);

signals:
    void currentPageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Lays the pages out for the view's width and shows the current page again.
    void layoutPages();
    // The page nearest to the scroll position `value` becomes the current one.
    void takePageAt(int value);
    int pageWidth() const;

    QWidget *m_strip;
    QList<QWidget *> m_pages;
    int m_current = 0;
    // Sideways wheel turns not yet worth a page.
    int m_wheelRest = 0;
    // Set while the view moves its own scroll position, which is not the user's swipe.
    bool m_laying = false;
};

} // namespace tarnwick
