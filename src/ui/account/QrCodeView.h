#pragma once

#include <QWidget>

namespace tarnwick {

// A square QR code of a text (libqrencode, error level M), drawn dark on white with a quiet zone
// so that phones read it in the dark theme too. Empty text draws the white square alone.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit QrCodeView(QWidget *parent = nullptr);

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
