#pragma once

#include "core/model/TodoWithCategory.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTextEdit;

namespace tarnwick {

class MyAnimatedVisibility;
class QuillToolbarWidget;

// The info line of an item: "创建于·" and the creation wording (and, for a completed task,
// "  |  完成于·" and the completion wording) at the left, "共N字" at the right. A part whose
// time is not set (0) is left out.
class DescBottomBarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DescBottomBarWidget(QWidget *parent = nullptr);
    void setItem(const TodoWithCategory &item);
    QString leftText() const;
    QString rightText() const;

private:
    QLabel *m_left;
    QLabel *m_right;
};

// The strip of an item's attached images: 64 × 64 thumbnails, each with a progress ring while it
// loads and an error mark when it cannot be had, and an add tile, in a line 64 high with 8 of
// space above it. A click opens the gallery, a right click or a long press the image's options.
class DetailImageStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTileSide = 64;
    static constexpr int kSpaceAbove = 8;

    DetailImageStrip(std::function<void()> addImages, QWidget *parent = nullptr);
    void setItem(const TodoWithCategory &item);
    const QStringList &urls() const { return m_urls; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    std::function<void()> m_addImages;
    QString m_id;
    QStringList m_urls;
    QScrollArea *m_scroll;
    QHBoxLayout *m_line;
};

// The bottom area of the task and note pages: the formatting toolbar while the content is
// edited; otherwise the attached images, the info line and the tags. The toolbar fades in and
// out over 300 ms; the images, the info line and the tags shrink to nothing and fade out as it
// comes, and grow back as it goes (300 ms, easing in and out).
class DetailFloatingBottomWidget : public QWidget
{
    Q_OBJECT
public:
    DetailFloatingBottomWidget(QTextEdit *editor, std::function<void()> insertImage,
        std::function<void()> addImages, std::function<void()> closeToolbar, QWidget *parent = nullptr);
    void setItem(const TodoWithCategory &item);
    void setEditing(bool editing);
    QuillToolbarWidget *toolbar() const { return m_toolbar; }
    DetailImageStrip *strip() const { return m_strip; }
    DescBottomBarWidget *infoLine() const { return m_info; }
    // The images, info line and tags as they collapse and grow back.
    MyAnimatedVisibility *restBox() const { return m_restBox; }
    // The toolbar's fade in or out, while one runs or after it ran.
    QPropertyAnimation *toolbarFade() const { return m_toolbarFade; }

    static constexpr int kMotionMs = 300;

private:
    void rebuildTags();
    void fadeToolbar(QWidget *toolbar, bool in);
    QPointer<QTextEdit> m_editor;
    std::function<void()> m_insertImage;
    std::function<void()> m_closeToolbar;
    QuillToolbarWidget *m_toolbar = nullptr;
    // A closed toolbar while it fades out.
    QPointer<QWidget> m_leavingToolbar;
    QPointer<QPropertyAnimation> m_toolbarFade;
    QWidget *m_rest;
    MyAnimatedVisibility *m_restBox;
    DetailImageStrip *m_strip;
    DescBottomBarWidget *m_info;
    QWidget *m_tags;
    TodoWithCategory m_item;
};

} // namespace tarnwick
