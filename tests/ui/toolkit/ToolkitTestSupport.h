#pragma once

#include "../../core/shell/ShellTestSupport.h"

#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/ModalHost.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tarnwick::test {

// A shown window of a chosen size, fresh settings, providers and clock, and the toasts and log
// lines that code under test produced.
class ToolkitFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ToastUtil::setSink([this](ToastType type, const QString &text) { toasts.append({ type, text }); });
        openWindow(1280, 800);
    }
    void TearDown() override
    {
        ToastUtil::setSink({});
        ToastUtil::setLoadingSink({});
        delete window;
        settle();
        ShellFixture::TearDown();
    }
    void openWindow(int w, int h)
    {
        delete window;
        window = new QWidget;
        window->resize(w, h);
        window->show();
        QApplication::setActiveWindow(window);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ModalHost *host() { return ModalHost::of(window); }
    ModalLayer *top() { return host()->topLayer(); }
    template <typename T> T *find(const char *name)
    {
        ModalLayer *layer = top();
        return layer ? layer->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    void pressEscape()
    {
        // To the focused widget, as a real key press goes; to the top layer if nothing has focus.
        QWidget *target = QApplication::focusWidget();
        if (!target) {
            target = top() ? static_cast<QWidget *>(top()) : window;
        }
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
    }
    void pressOutside()
    {
        QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(2, 2));
        settle();
    }
    // Closes the top dialog as a user would: "ok" or "cancel" (its buttons), "escape", "outside".
    void closeBy(const QString &how)
    {
        if (how == QStringLiteral("ok")) {
            click(top() ? top()->findChild<QWidget *>(QStringLiteral("dialogOk")) : nullptr);
        } else if (how == QStringLiteral("cancel")) {
            click(top() ? top()->findChild<QWidget *>(QStringLiteral("dialogCancel")) : nullptr);
        } else if (how == QStringLiteral("escape")) {
            pressEscape();
        } else {
            pressOutside();
        }
    }
    void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }

    QWidget *window = nullptr;
    QList<std::pair<ToastType, QString>> toasts;
};

} // namespace tarnwick::test
