#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QCoro/QCoroTask>
#include <QString>

namespace tarnwick::shots {

// Fills the fresh profile the pictures are taken of, through the services as a user would:
// the welcome pages done, a few categories (one with a sub-category), coloured tags and about
// fifty tasks, memos and notes around today (overdue, today, this week, later, without a date),
// of every importance, some with sub-tasks, some completed, abandoned, archived or deleted.
// A page that shows data of its own adds it here.
QCoro::Task<void> seedProfile();

// The key-task board's data, added for a picture of the board and taken away after it (the
// other pictures' lists it would crowd): a year of completed key tasks (archived, so they show
// only on the board's heat map and the archive), and marks of a few open tasks of the profile
// for each shown period and one overdue.
QCoro::Task<void> seedTrobYear();
QCoro::Task<void> forgetTrobYear();
// An important task repeating every day at 09:00 from three days ago for ten days, for the
// calendar's repeat marks; and its removal.
QCoro::Task<void> seedDailyRepeat();
QCoro::Task<void> forgetDailyRepeat();
// A task today at 23:30 without an end (it lasts until midnight), for the calendar's day
// filing; and its removal.
inline const QString kLateTaskTitle = QStringLiteral("夜间备份");
QCoro::Task<void> seedLateTask();
QCoro::Task<void> forgetLateTask();

// A shared list, as the members page pictures need it: its root category (coloured) and the
// members the server lists for it, signed in as one of them (`asUser`, by default its owner) for
// the picture, in memory only: the profile's stored sign-in stays a guest's. `forgetSharedList`
// signs out again and takes the category away.
inline constexpr qint64 kSharedListOwner = 20250309;
inline constexpr qint64 kSharedListAdmin = kSharedListOwner + 1;
inline const QString kSharedListId = QStringLiteral("shot-shared-list");
inline const QString kSharedListTitle = QStringLiteral("家庭旅行计划");
QCoro::Task<void> seedSharedList(qint64 asUser = kSharedListOwner);
QCoro::Task<void> forgetSharedList();
// The members of the shared list as the server lists them (owner, an administrator with a
// picture, an editor, a viewer without a name).
QList<QJsonObject> sharedListMembers();

// The id of a seeded item by its title (the seed gives items no fixed ids); empty when none.
QString seededId(const QString &title);

// A drawn landscape (PNG bytes), `variant` 0 or 1: the pictures of the image pages.
QByteArray samplePicture(int variant = 0);
// The addresses of the seeded pictures (answered by serveSamplePictures).
inline const QString kSamplePictureA = QStringLiteral("https://images.example.com/a.png");
inline const QString kSamplePictureB = QStringLiteral("https://images.example.com/b.png");
// Answers every picture request with a drawn picture, as the object store would, so that
// galleries and thumbnails show pictures rather than their loading state.
void serveSamplePictures();

} // namespace tarnwick::shots
