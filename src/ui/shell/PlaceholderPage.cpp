#include "ui/shell/PlaceholderPage.h"

#include "ui/shell/Navigator.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/LeaveGesture.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

PlaceholderPage::PlaceholderPage(const QString &className, const QString &title, const QString &details,
                                 QWidget *parent)
    : QWidget(parent), m_className(className)
{
    setObjectName(className);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 56, 32, 32);
    layout->setSpacing(12);
    const ThemeController &theme = ThemeController::instance();
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(theme.font(theme.current().headlineSmall));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto *note = new QLabel(QStringLiteral("此页面正在建设中"), this);
    note->setTextFormat(Qt::PlainText);
    note->setEnabled(false);
    layout->addWidget(note, 0, Qt::AlignHCenter);
    if (!details.isEmpty()) {
        auto *info = new QLabel(details, this);
        // Query values reach this label through the details, so they are shown as written and not
        // read as rich text.
        info->setTextFormat(Qt::PlainText);
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignCenter);
        layout->addWidget(info);
    }
    layout->addStretch(1);
    // Pages opened over another one can be closed again.
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("placeholderBack"));
    markAsLeaveControl(back);
    back->hide();
    layout->addWidget(back, 0, Qt::AlignHCenter);
    connect(back, &QPushButton::clicked, this, [] {
        if (Navigator *nav = Navigator::root()) {
            nav->pop();
        }
    });
    // Queued because the navigator cannot hold this page while its constructor is still running. A
    // first page has depth 1 and keeps the button hidden.
    QMetaObject::invokeMethod(
        this,
        [back] {
            Navigator *nav = Navigator::root();
            back->setVisible(nav && nav->depth() > 1 && nav->currentPage() && nav->currentPage()->isAncestorOf(back));
        },
        Qt::QueuedConnection);
}

void PlaceholderPage::addAction(const QString &label, std::function<void()> action)
{
    auto *button = new QPushButton(label, this);
    connect(button, &QPushButton::clicked, this, std::move(action));
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Before the stretch and the back button: with heading, note, stretch and back the count is 4,
    // so the first action goes in at index 2 and the next one at 3, below it.
    layout->insertWidget(layout->count() - 2, button, 0, Qt::AlignHCenter);
}

} // namespace tarnwick
