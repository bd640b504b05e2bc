/*
 * Turns a text into a grid of QR modules and paints it on a fixed white card. setText encodes once
 * per new text and stores the grid, so paintEvent only scales and draws what is in m_modules; an
 * empty grid leaves the card bare.
 */
#include "ui/account/QrCodeView.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>

#include <qrencode.h>

namespace tarnwick {

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(220, 220);
    ToolkitTheme::follow(this, [this] { update(); });
}

void QrCodeView::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_modules.clear();
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        // Version 0 lets the library choose the smallest symbol that holds the text. It returns
        // null on failure, such as a text that is too long, and the grid then stays empty. The low
        // bit of each data byte tells dark from light.
        if (QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
            for (int y = 0; y < code->width; ++y) {
                QList<bool> row;
                for (int x = 0; x < code->width; ++x) {
                    row.append(code->data[y * code->width + x] & 1);
                }
                m_modules.append(row);
            }
            QRcode_free(code);
        }
    }
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant), 1));
    p.setBrush(paper());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int count = static_cast<int>(m_modules.size());
    if (count == 0) {
        return;
    }
    // Four modules of quiet zone on each side.
    const double module = double(qMin(width(), height())) / (count + 8);
    // With 25 modules in 220 pixels, a module is 220 / 33 = 6.67 wide and the code starts at
    // 26.67, which is the four modules of margin.
    const QPointF origin((width() - module * count) / 2, (height() - module * count) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink());
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            if (m_modules[y][x]) {
                // The extra half pixel makes neighbours overlap, so fractional module sizes leave
                // no light seams between them.
                p.drawRect(
                    QRectF(origin.x() + x * module, origin.y() + y * module, module + 0.5, module + 0.5));
            }
        }
    }
}

} // namespace tarnwick
