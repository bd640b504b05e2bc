#pragma once

#include <QWidget>

namespace tarnwick {

// A square QR code of a text (libqrencode, error level M), drawn dark on a white card with a quiet
// zone so that phones read it in the dark theme too. The card has a thin outline so that it stands
// out from a light page as well. Empty text draws the card alone.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit QrCodeView(QWidget *parent = nullptr);

    static constexpr int kCornerRadius = 12;
    // The card's paper and what is written on it, whatever the theme.
    static QColor paper() { return Qt::white; }
    static QColor ink() { return QColor(0x1b, 0x1b, 0x1f); }

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The modules of the code, row by row (true = dark); empty for empty text.
    QList<QList<bool>> modules() const { return m_modules; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QList<QList<bool>> m_modules;
};

} // namespace tarnwick
