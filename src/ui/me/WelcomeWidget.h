#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace tarnwick {

// The frame of the introductory welcome pages 1 to 3: a title, a text, a picture in all the
// height that is left and one forward button that runs the page's action.
class WelcomeWidget : public QWidget
{
    Q_OBJECT
public:
    WelcomeWidget(const QString &title, const QString &text, const QString &picture,
        std::function<void()> action, QWidget *parent = nullptr);

    // Welcome page 1, 2 or 3: its texts and picture, its button passing the page.
    static WelcomeWidget *page(int n, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button;
};

// The title and the text under it, as every welcome page starts.
void addWelcomeHeading(QWidget *page, QVBoxLayout *column, const QString &title, const QString &text);

// A welcome page takes single clicks only: the second click of a double click on one page's button
// would otherwise land on the next page's button at the same place and pass that page unseen.
void acceptSingleClicksOnly(QWidget *page);

} // namespace tarnwick
