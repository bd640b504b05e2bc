#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tarnwick {

class HeightTransition;
class MyAnimatedVisibility;

// The tips card at the top of the board: one planning tip at a time with arrows through the 26
// tips, a check box "启动时显示" that decides whether the card opens with the board, and a close
// button that hides it until the board is built anew.
class TrobTipsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TrobTipsWidget(QWidget *parent = nullptr);

    // Whether the card is shown (or fading in).
    bool cardShown() const;
    QLabel *tipLabel() const { return m_tip; }
    QAbstractButton *checkButton() const { return m_check; }
    QAbstractButton *closeButton() const { return m_close; }
    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    HeightTransition *tipTransition() const { return m_tipTransition; }
    QWidget *cardBox() const;

private:
    void follow();

    MyAnimatedVisibility *m_visibility;
    QLabel *m_tip;
    QAbstractButton *m_check;
    QAbstractButton *m_close;
    QAbstractButton *m_previous;
    QAbstractButton *m_next;
    HeightTransition *m_tipTransition = nullptr;
};

} // namespace tarnwick
