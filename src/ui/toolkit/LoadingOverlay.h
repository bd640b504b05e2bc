#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// The modal loading indicator: a faint mask over the whole window that takes every press and
// key, and in its middle a rounded box with a spinner and the status text. It is removed only
// by its owner (ToastUtil::dismiss), never by a tap.
class LoadingOverlay : public QWidget
{
    Q_OBJECT
public:
    LoadingOverlay(const QString &status, QWidget *window);
    QString status() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_box;
    QLabel *m_text;
};

} // namespace tarnwick
