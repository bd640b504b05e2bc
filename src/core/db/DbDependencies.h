#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarnwick {

// What the database layer needs of other subsystems, as replaceable functions with working
// defaults: the owners install theirs at start-up where they differ, tests install fakes.
// Called on the UI thread only.
class DbDependencies
{
public:
    // The signed-in account id, -1 when nobody is signed in (settings "userId").
    static std::function<qint64()> currentUserId;
    // True when nobody is signed in: user id -1 or no token (settings "userId", "token").
    static std::function<bool()> isGuestMode;
    // Local midnight that begins the current key-task period of a kind: 0 and 6 the start of
    // life (1 January 1990), 1 today, 2 this week's Monday, 3 the 1st of this month, 4 the 1st
    // of this quarter, 5 1 January. Throws std::invalid_argument ("trobType非法:" and the kind)
    // for any other kind.
    static std::function<QDateTime(int trobType)> periodStart;
    // Asks the home-screen cards to redraw (only the phone build has them).
    static std::function<void(const QString &reason)> requestCardRefresh;
    // A new record text id: account id, "_", epoch milliseconds, "_", 10 random letters/digits.
    static std::function<QString()> generateIndexId;

    // Puts every function back to its default.
    static void restoreDefaults();

    // The text form of a period start as marks store it: "yyyy-MM-dd HH:mm:ss.zzz".
    static QString periodStartText(const QDateTime &start);
};

} // namespace tarnwick
