#pragma once

#include "core/model/TodoWithCategory.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QStackedLayout;

namespace tarnwick {

class DescBottomBarWidget;
class DetailImageStrip;
class DetailFieldFollower;
class DetailItemWatch;
class DetailPageFrame;
class DetailTitleEdit;

// The detail page of a memo: a plain-text title and body, saved on every change, its attached
// images and its actions. Each field shows what is stored, unless the user is typing in it.
class MemoDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit MemoDetailPage(QWidget *parent = nullptr);

    DetailTitleEdit *titleEdit() const { return m_title; }
    DetailTitleEdit *bodyEdit() const { return m_body; }
    void addSubImages();

private:
    void followCurrent();
    void render();
    void titleEdited(const QString &text);
    void bodyEdited(const QString &text);

    DetailItemWatch *m_watch;
    std::optional<TodoWithCategory> m_item;
    QString m_shownId;
    DetailPageFrame *m_frame;
    DetailTitleEdit *m_title;
    DetailTitleEdit *m_body;
    DetailFieldFollower *m_titleFollower;
    DetailFieldFollower *m_bodyFollower;
    DetailImageStrip *m_strip;
    DescBottomBarWidget *m_info;
};

} // namespace tarnwick
