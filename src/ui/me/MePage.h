#pragma once

#include "ui/me/MeScrollPage.h"

class QLabel;

namespace tarnwick {

struct UserInfo;

// "我的": the account header, then the rows that open the theme, multi-platform, settings,
// notification, help and about pages, share the application and open the user guide. It keeps
// no state: it follows the user record and the theme.
class MePage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit MePage(QWidget *parent = nullptr);

    // The header's lines for a user record (signed in by the stored keys, as `isLogin` says).
    static QString headerTitle(const UserInfo &user);
    static QString headerSubtitle(const UserInfo &user, bool signedIn);
    // The text "推荐给朋友" shares.
    static QString shareText();

    // Taps the header as the user would.
    void tapHeader();
    QWidget *header() const { return m_header; }

private:
    void rebuildHeader();
    void share();

    QWidget *m_header = nullptr;
    QLabel *m_themeName = nullptr;
};

} // namespace tarnwick
